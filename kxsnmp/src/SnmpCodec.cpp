// The SNMPv1 BER codec of CSnmpMsg: definite lengths, fixed 512-byte buffers, 32-bit integers in
// minimal two's-complement form; names and OBJECT IDENTIFIER values are converted by OidCodec.
#include "BerBuffer.h"
#include "OidCodec.h"

#include <kxsnmp/SnmpMsg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
[[noreturn]] void Raise(std::uint16_t wCode)
{
    throw CSnmpException(wCode);
}

// Reads the length field at pos: code 6 for 0x80, 7 for more than 4 length bytes, 15 when the
// field or the content runs past total.
int ParseLongLength(const std::uint8_t* pby, int nTotal, int& nPos);

inline int ParseLength(const std::uint8_t* pby, int nTotal, int& nPos)
{
    // The short form that fits, the usual case, without a call.
    if (nPos < nTotal) {
        const std::uint8_t byFirst = pby[nPos];
        if (byFirst < 0x80 && byFirst <= nTotal - nPos - 1) {
            ++nPos;
            return byFirst;
        }
    }
    return ParseLongLength(pby, nTotal, nPos);
}

int ParseLongLength(const std::uint8_t* pby, int nTotal, int& nPos)
{
    if (nPos >= nTotal)
        Raise(KX_E_PACKET_OVERRUN);
    const std::uint8_t byFirst = pby[nPos++];
    std::uint64_t qwLength = byFirst;
    if (byFirst & 0x80) {
        const int n = byFirst & 0x7F;
        if (n == 0)
            Raise(KX_E_INDEFINITE_LENGTH);
        if (n > 4)
            Raise(KX_E_LENGTH_TOO_LONG);
        if (n > nTotal - nPos)
            Raise(KX_E_PACKET_OVERRUN);
        qwLength = 0;
        for (int i = 0; i < n; ++i)
            qwLength = (qwLength << 8) | pby[nPos++];
    }
    if (qwLength > static_cast<std::uint64_t>(nTotal - nPos))
        Raise(KX_E_PACKET_OVERRUN);
    return static_cast<int>(qwLength);
}

inline std::uint8_t ParseHeader(const std::uint8_t* pby, int nTotal, int& nPos, int& nLength)
{
    if (nPos >= nTotal)
        Raise(KX_E_PACKET_OVERRUN);
    const std::uint8_t byTag = pby[nPos];
    if ((byTag & 0x1F) == 0x1F)
        Raise(KX_E_BAD_TAG);
    ++nPos;
    nLength = ParseLength(pby, nTotal, nPos);
    return byTag;
}

bool IsIntegerType(std::uint8_t byType)
{
    return byType == KX_ASN_INTEGER || (byType >= KX_ASN_COUNTER && byType <= KX_ASN_TIMETICKS);
}

bool IsBlockType(std::uint8_t byType)
{
    return byType == KX_ASN_OCTET_STRING || byType == KX_ASN_IPADDRESS || byType == KX_ASN_OPAQUE;
}
}  // namespace

// ---- CBerBuffer ----

CBerBuffer::CBerBuffer(const std::uint8_t* pbyData, int nLength)
{
    m_nTotal = std::clamp(nLength, 0, KX_SNMP_PACKET_SIZE);
    if (pbyData && m_nTotal > 0)
        std::memcpy(m_data, pbyData, static_cast<std::size_t>(m_nTotal));
}

std::uint8_t CBerBuffer::ReadHeader(int& nLength)
{
    return ParseHeader(m_data, m_nTotal, m_nPos, nLength);
}

std::uint8_t CBerBuffer::PeekTag() const
{
    if (m_nPos >= m_nTotal)
        Raise(KX_E_PACKET_OVERRUN);
    return m_data[m_nPos];
}

int CBerBuffer::ReadLength()
{
    return ParseLength(m_data, m_nTotal, m_nPos);
}

void CBerBuffer::SkipTag()
{
    if (m_nPos >= m_nTotal)
        Raise(KX_E_PACKET_OVERRUN);
    ++m_nPos;
}

std::uint32_t CBerBuffer::ReadInt32()
{
    SkipTag();
    const int n = ReadLength();
    if (n > 4)
        Raise(KX_E_VALUE_TOO_LONG);
    std::uint32_t dw = (n > 0 && (m_data[m_nPos] & 0x80)) ? 0xFFFFFFFFu : 0u;
    for (int i = 0; i < n; ++i)
        dw = (dw << 8) | m_data[m_nPos++];
    return dw;
}

QString CBerBuffer::ReadCommunity()
{
    SkipTag();
    const int n = ReadLength();
    const QString str = kxsnmp::detail::Latin1Text(m_data + m_nPos, n);
    m_nPos += n;
    return str;
}

int CBerBuffer::ReadOidContents()
{
    if (PeekTag() != KX_ASN_OBJECT_ID)
        Raise(KX_E_VARBIND);
    ++m_nPos;
    const int nLength = ReadLength();
    m_nPos += nLength;
    return nLength;
}

QString CBerBuffer::ReadOid()
{
    const int nLength = ReadOidContents();
    const std::uint8_t* pContent = m_data + m_nPos - nLength;
    kxsnmp::detail::CheckContents(pContent, nLength);
    return kxsnmp::detail::ContentsText(pContent, nLength);
}

void CBerBuffer::ReadName(CSnmpName& name)
{
    const int nLength = ReadOidContents();
    const std::uint8_t* pContent = m_data + m_nPos - nLength;
    // Contents that convert back to themselves are kept as they are; others (a sub-identifier not
    // in its shortest form or past 32 bits) as the text they read as.
    if (kxsnmp::detail::CheckContents(pContent, nLength) && nLength <= CSnmpName::kInlineContent)
        name.SetContent(pContent, nLength);
    else
        name = kxsnmp::detail::ContentsText(pContent, nLength);
}

// ---- CSnmpMsg codec ----

namespace {
// Bytes of a tag and a definite length below 65536.
inline int HeaderSize(int nLength)
{
    return nLength < 0x80 ? 2 : nLength <= 0xFF ? 3 : 4;
}

inline std::uint8_t* PutHeader(std::uint8_t* p, std::uint8_t byTag, int nLength)
{
    *p++ = byTag;
    if (nLength < 0x80) {
        *p++ = static_cast<std::uint8_t>(nLength);
    } else if (nLength <= 0xFF) {
        *p++ = 0x81;
        *p++ = static_cast<std::uint8_t>(nLength);
    } else {
        *p++ = 0x82;
        *p++ = static_cast<std::uint8_t>(nLength >> 8);
        *p++ = static_cast<std::uint8_t>(nLength);
    }
    return p;
}

// Content bytes of the minimal two's-complement form of a 32-bit value.
inline int IntegerSize(std::uint32_t dwValue)
{
    int n = 4;
    while (n > 1) {
        const std::uint32_t dwTop9 = (dwValue >> (8 * n - 9)) & 0x1FF;
        if (dwTop9 != 0 && dwTop9 != 0x1FF)
            break;
        --n;
    }
    return n;
}

inline std::uint8_t* PutInteger(std::uint8_t* p, std::uint32_t dwValue, std::uint8_t byTag)
{
    const int n = IntegerSize(dwValue);
    *p++ = byTag;
    *p++ = static_cast<std::uint8_t>(n);
    for (int i = n - 1; i >= 0; --i)
        *p++ = static_cast<std::uint8_t>(dwValue >> (8 * i));
    return p;
}

// Appends a read binding to the PDU's list, which grows in blocks of 10 like CSnmpPdu::AddOid's.
void AppendBinding(CSnmpPdu& pdu, std::unique_ptr<CSnmpVarBind> pVarBind)
{
    auto& list = pdu.m_varBindList;
    if (list.size() == list.capacity())
        list.reserve(list.size() + 10);
    list.push_back(std::move(pVarBind));
}
}  // namespace

using kxsnmp::detail::CopyBytes;
using kxsnmp::detail::TextContents;

void CSnmpMsg::SnmpBuildVarOp(CSnmpVarBind* pVarBind, std::uint8_t* pbyOut, std::uint16_t& wPos)
{
    // The sizes of name and value first; the binding is then written straight into pbyOut when it
    // fits in what is left of the 512 bytes.
    const CSnmpName& oidName = pVarBind->m_strOid;
    std::uint8_t nameScratch[kxsnmp::detail::kMaxOidContent];
    const std::uint8_t* pName = oidName.m_content;
    int nName = oidName.m_nContent;
    if (!oidName.m_bContent) {
        pName = nameScratch;
        nName = TextContents(oidName.m_strText, nameScratch);
    }

    const std::uint8_t byType = pVarBind->m_byType;
    std::uint8_t valueScratch[kxsnmp::detail::kMaxOidContent];
    const std::uint8_t* pValue = valueScratch;
    int nValue = 0;
    if (IsIntegerType(byType)) {
        // An 8-byte value is sent from its low 32 bits; a binding without a value sends 0.
        // INTEGER in the minimal two's-complement form. Counter, Gauge and TimeTicks are unsigned:
        // a value with the top bit set gets a leading zero byte, so that receivers do not read it
        // as negative (0xFFFFFFFF is not 0xFF).
        const std::uint32_t dw = pVarBind->GetUInt32();
        if (byType != KX_ASN_INTEGER && (dw & 0x80000000u)) {
            valueScratch[0] = 0;
            nValue = 5;
        } else {
            nValue = IntegerSize(dw);
        }
        for (int i = 0; i < nValue && i < 4; ++i)
            valueScratch[nValue - 1 - i] = static_cast<std::uint8_t>(dw >> (8 * i));
    } else if (IsBlockType(byType)) {
        const bool bBlock = pVarBind->m_kind == CSnmpVarBind::Kind::Block;
        nValue = bBlock ? std::min<int>(pVarBind->m_wLength, pVarBind->m_nBlockSize) : 0;
        pValue = static_cast<const std::uint8_t*>(pVarBind->m_pValue);
    } else if (byType == KX_ASN_NULL) {
        nValue = 0;
    } else if (byType == KX_ASN_OBJECT_ID) {
        const QString strEmpty;
        const QString& strValue = pVarBind->m_kind == CSnmpVarBind::Kind::Text
                                      ? *static_cast<const QString*>(pVarBind->m_pValue)
                                      : strEmpty;
        nValue = TextContents(strValue, valueScratch);
    } else {
        return;  // a type that is not sent (such as the MAC address type) is left out
    }

    const int nContent = HeaderSize(nName) + nName + HeaderSize(nValue) + nValue;
    const int nTotal = HeaderSize(nContent) + nContent;
    if (nTotal > KX_SNMP_PACKET_SIZE - wPos)
        Raise(KX_E_ENCODE_OVERFLOW);
    std::uint8_t* p = PutHeader(pbyOut + wPos, KX_ASN_SEQUENCE, nContent);
    p = PutHeader(p, KX_ASN_OBJECT_ID, nName);
    CopyBytes(p, pName, static_cast<std::size_t>(nName));
    p = PutHeader(p + nName, byType, nValue);
    if (nValue > 0)
        CopyBytes(p, pValue, static_cast<std::size_t>(nValue));
    wPos = static_cast<std::uint16_t>(wPos + nTotal);
}

void CSnmpMsg::SnmpParseVarOp(CSnmpVarBind*) {}

void CSnmpMsg::SnmpEncode()
{
    m_pPdu->m_dwRequestId = ++m_sdwReqid;

    std::uint8_t bindings[KX_SNMP_PACKET_SIZE];
    std::uint16_t wBindings = 0;
    for (const auto& pVarBind : m_pPdu->m_varBindList)
        SnmpBuildVarOp(pVarBind.get(), bindings, wBindings);

    // The size of every part first, so that nothing is written unless the whole message fits.
    const std::uint32_t dwRequestId = m_pPdu->m_dwRequestId;
    const std::uint32_t dwErrorStatus = m_pPdu->m_dwErrorStatus;
    const std::uint32_t dwErrorIndex = m_pPdu->m_dwErrorIndex;
    const int nPdu = 2 + IntegerSize(dwRequestId) + 2 + IntegerSize(dwErrorStatus) + 2 + IntegerSize(dwErrorIndex) +
                     HeaderSize(wBindings) + wBindings;
    if (nPdu > KX_SNMP_PACKET_SIZE)
        Raise(KX_E_ENCODE_OVERFLOW);
    const qsizetype nCommunity = m_strCommunity.size();
    if (nCommunity > KX_SNMP_PACKET_SIZE)
        Raise(KX_E_ENCODE_OVERFLOW);
    const int nBody = 3 + HeaderSize(static_cast<int>(nCommunity)) + static_cast<int>(nCommunity) + HeaderSize(nPdu) + nPdu;
    if (nBody > KX_SNMP_PACKET_SIZE)
        Raise(KX_E_ENCODE_OVERFLOW);
    const int nTotal = HeaderSize(nBody) + nBody;
    if (nTotal > KX_SNMP_PACKET_SIZE)
        Raise(KX_E_ENCODE_OVERFLOW);

    // Wire order: message header, version, community, PDU header, request-id, error-status,
    // error-index, bindings header, bindings.
    std::uint8_t* p = PutHeader(m_byPacket, KX_ASN_SEQUENCE, nBody);
    p = PutInteger(p, 0, KX_ASN_INTEGER);
    p = PutHeader(p, KX_ASN_OCTET_STRING, static_cast<int>(nCommunity));
    // Latin-1, one byte per character; characters outside it become '?'.
    const QChar* pChar = m_strCommunity.constData();
    for (qsizetype i = 0; i < nCommunity; ++i) {
        const char16_t ch = pChar[i].unicode();
        *p++ = ch > 0xFF ? std::uint8_t('?') : static_cast<std::uint8_t>(ch);
    }
    p = PutHeader(p, static_cast<std::uint8_t>(m_wPduType & 0xFF), nPdu);
    p = PutInteger(p, dwRequestId, KX_ASN_INTEGER);
    p = PutInteger(p, dwErrorStatus, KX_ASN_INTEGER);
    p = PutInteger(p, dwErrorIndex, KX_ASN_INTEGER);
    p = PutHeader(p, KX_ASN_SEQUENCE, wBindings);
    std::memcpy(p, bindings, wBindings);
    m_nPacketLength = nTotal;
}

void CSnmpMsg::SnmpDecode()
{
    CBerBuffer in(m_byPacket, m_nPacketLength);
    int nLength = 0;

    if (in.ReadHeader(nLength) != KX_ASN_SEQUENCE)
        Raise(KX_E_AUTH_PARSE);
    const std::uint32_t dwVersion = in.ReadInt32();
    m_strCommunity = in.ReadCommunity();
    if (dwVersion != 0)
        Raise(KX_E_VERSION);

    m_wPduType = in.ReadHeader(nLength);
    if (m_wPduType != KX_PDU_TRAP) {
        m_pPdu->m_dwRequestId = in.ReadInt32();
        m_pPdu->m_dwErrorStatus = in.ReadInt32();
        m_pPdu->m_dwErrorIndex = in.ReadInt32();
    }
    if (in.ReadHeader(nLength) != KX_ASN_SEQUENCE)
        Raise(KX_E_PDU_TYPE);

    CSnmpPdu& pdu = *m_pPdu;
    while (in.m_nPos < in.m_nTotal) {
        if (in.ReadHeader(nLength) != KX_ASN_SEQUENCE)
            Raise(KX_E_VARBIND);
        auto pVarBind = std::make_unique<CSnmpVarBind>();
        in.ReadName(pVarBind->m_strOid);
        // The value's tag and length are checked before its type: a bad header of a value of any
        // type raises 5, 6, 7 or 15.
        const int nValueStart = in.m_nPos;
        int n = 0;
        const std::uint8_t byTag = in.ReadHeader(n);
        const std::uint8_t* pContent = in.m_data + in.m_nPos;
        if (IsIntegerType(byTag)) {
            if (n > 8)
                Raise(KX_E_VALUE_TOO_LONG);
            std::uint64_t qw = (n > 0 && (pContent[0] & 0x80)) ? ~std::uint64_t(0) : 0u;
            for (int i = 0; i < n; ++i)
                qw = (qw << 8) | pContent[i];
            in.m_nPos += n;
            if (n <= 4)
                pVarBind->SetValue(static_cast<std::uint32_t>(qw), byTag);
            else
                pVarBind->SetValue(static_cast<std::int64_t>(qw), byTag);
        } else if (IsBlockType(byTag)) {
            in.m_nPos += n;
            pVarBind->SetValue(pContent, n, byTag);
        } else if (byTag == KX_ASN_NULL) {
            if (n != 0)
                Raise(KX_E_MALFORMED_NULL);
        } else if (byTag == KX_ASN_OBJECT_ID) {
            in.m_nPos = nValueStart;
            pVarBind->SetValue(in.ReadOid(), KX_ASN_OBJECT_ID);
        } else {
            Raise(KX_E_UNEXPECTED_TYPE);
        }
        AppendBinding(pdu, std::move(pVarBind));
    }
}
