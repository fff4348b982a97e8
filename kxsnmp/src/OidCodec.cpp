// Conversions between the dotted text of an OBJECT IDENTIFIER and its BER contents, with the
// per-thread tables of recent conversions: the names of a poll come back in every message, and
// the names of a walk share all arcs but the last with the names before them. The same tables
// keep the community of the last message read.
#include "OidCodec.h"

#include "KxThreadLocal.h"

#include <kxsnmp/SnmpException.h>

namespace kxsnmp::detail {
namespace {
[[noreturn]] void Raise(std::uint16_t wCode)
{
    throw CSnmpException(wCode);
}

inline bool IsDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Appends dw in base 128, most significant group first, every byte but the last with bit 0x80.
inline std::uint8_t* PutSubId(std::uint8_t* p, std::uint32_t dw)
{
    if (dw < 0x80) {
        *p++ = static_cast<std::uint8_t>(dw);
        return p;
    }
    int nShift = 7;
    while (nShift < 28 && (dw >> (nShift + 7)) != 0)
        nShift += 7;
    for (; nShift > 0; nShift -= 7)
        *p++ = static_cast<std::uint8_t>(0x80 | ((dw >> nShift) & 0x7F));
    *p++ = static_cast<std::uint8_t>(dw & 0x7F);
    return p;
}

// Number of decimal digits of dw.
inline int DecimalDigits(std::uint32_t dw)
{
    int n = 1;
    while (dw >= 10000) {
        dw /= 10000;
        n += 4;
    }
    if (dw >= 100)
        n += dw >= 1000 ? 3 : 2;
    else if (dw >= 10)
        n += 1;
    return n;
}

// Writes the decimal digits of dw so that they end just before pEnd.
inline void PutDecimal(char16_t* pEnd, std::uint32_t dw)
{
    do {
        *--pEnd = static_cast<char16_t>(u'0' + dw % 10);
        dw /= 10;
    } while (dw);
}

// Bytes PutSubId writes for dw.
inline int SubIdSize(std::uint32_t dw)
{
    return dw < (1u << 7) ? 1 : dw < (1u << 14) ? 2 : dw < (1u << 21) ? 3 : dw < (1u << 28) ? 4 : 5;
}

// The contents of an OBJECT IDENTIFIER from its dotted text, as read like atoi piece by piece:
// leading blanks, an optional sign, then digits up to the first other character; an empty or
// non-numeric piece is 0, values are taken modulo 2^32 (so "-1" is 4294967295). Code 13 for more
// than 64 arcs. Returns the number of bytes written to pContent (at most 320).
int EncodeOidText(const QString& strOid, std::uint8_t* pContent)
{
    std::uint32_t arcs[KX_SNMP_MAX_ARCS];
    int nArcs = 0;
    const char16_t* p = reinterpret_cast<const char16_t*>(strOid.constData());
    const char16_t* const pEnd = p + strOid.size();
    for (;;) {
        if (nArcs == KX_SNMP_MAX_ARCS)
            Raise(KX_E_OID_TOO_LONG);
        while (p < pEnd && (*p == u' ' || *p == u'\t'))
            ++p;
        bool bNegative = false;
        if (p < pEnd && (*p == u'-' || *p == u'+'))
            bNegative = *p++ == u'-';
        std::uint32_t dw = 0;
        for (; p < pEnd && *p >= u'0' && *p <= u'9'; ++p)
            dw = dw * 10u + static_cast<std::uint32_t>(*p - u'0');
        arcs[nArcs++] = bNegative ? 0u - dw : dw;
        while (p < pEnd && *p != u'.')
            ++p;
        if (p == pEnd)
            break;
        ++p;
    }

    std::uint8_t* const pStart = pContent;
    if (nArcs >= 2) {
        pContent = PutSubId(pContent, arcs[0] * 40u + arcs[1]);
        for (int i = 2; i < nArcs; ++i)
            pContent = PutSubId(pContent, arcs[i]);
    }
    return static_cast<int>(pContent - pStart);
}

// EncodeOidText with one pass for texts of plain digits and dots; a text with any other character
// goes through EncodeOidText.
int EncodeOid(const QString& strOid, std::uint8_t* pContent)
{
    std::uint8_t* const pStart = pContent;
    const char16_t* p = reinterpret_cast<const char16_t*>(strOid.constData());
    const char16_t* const pEnd = p + strOid.size();
    std::uint32_t dwFirst = 0;
    int nArcs = 0;
    for (;;) {
        if (nArcs == KX_SNMP_MAX_ARCS)
            Raise(KX_E_OID_TOO_LONG);
        std::uint32_t dw = 0;
        for (; p < pEnd; ++p) {
            const std::uint32_t dwDigit = static_cast<std::uint32_t>(*p) - u'0';
            if (dwDigit > 9)
                break;
            dw = dw * 10u + dwDigit;
        }
        if (p < pEnd && *p != u'.')
            return EncodeOidText(strOid, pStart);
        if (nArcs == 0)
            dwFirst = dw;
        else if (nArcs == 1)
            pContent = PutSubId(pContent, dwFirst * 40u + dw);
        else
            pContent = PutSubId(pContent, dw);
        ++nArcs;
        if (p == pEnd)
            break;
        ++p;
    }
    return static_cast<int>(pContent - pStart);
}

// The tables of recent conversions of this thread. Each is direct-mapped and keyed by the whole
// text or contents it converts; an entry is stored only after a conversion succeeded, so a hit
// gives exactly what converting again would give.
struct OidCache
{
    static constexpr int kMaxText = 96;   // characters of a text that is kept
    static constexpr int kMaxBytes = 48;  // content bytes that are kept

    // Received contents, and their text once they were converted a second time.
    static constexpr int kSize = 256;
    static constexpr std::size_t kMask = kSize - 1;
    struct Decoded
    {
        bool bValid = false;
        std::uint8_t nBytes = 0;
        std::uint8_t bytes[kMaxBytes];
        QString strText;
    };
    Decoded decoded[kSize];  // by the hash of the contents

    // Prefixes (all arcs but the last), both ways, so that only the last arc of a new name of a
    // walk is converted.
    static constexpr int kPrefixSize = 128;
    static constexpr std::size_t kPrefixMask = kPrefixSize - 1;
    struct TextPrefix
    {
        bool bValid = false;
        std::uint8_t nBytes = 0;  // content bytes of the prefix
        std::uint8_t nChars = 0;  // characters of the prefix text, the last dot not included
        std::uint8_t bytes[kMaxBytes];
        char16_t chars[kMaxText];
    };
    struct ContentPrefix
    {
        bool bValid = false;
        std::uint8_t nBytes = 0;
        std::uint8_t bytes[kMaxBytes];
        QString strText;  // without the last dot
    };
    TextPrefix textPrefix[kPrefixSize];        // canonical prefixes, by the hash of their text
    ContentPrefix contentPrefix[kPrefixSize];  // by the hash of the prefix contents

    // The community of the last message read: every message of a session has the same.
    static constexpr int kMaxCommunity = 64;
    int nCommunity = -1;
    std::uint8_t community[kMaxCommunity];
    QString strCommunity;
};

// The thread's cache, made on first use and freed when the thread ends; null once the thread's
// objects are being destroyed (conversions then go uncached).
KX_FAST_TLS thread_local OidCache* t_pOidCache = nullptr;
KX_FAST_TLS thread_local bool t_bOidCacheClosed = false;

struct OidCacheOwner
{
    ~OidCacheOwner()
    {
        delete t_pOidCache;
        t_pOidCache = nullptr;
        t_bOidCacheClosed = true;
    }
};

OidCache* MakeOidCache()
{
    if (!t_bOidCacheClosed) {
        thread_local OidCacheOwner t_owner;
        t_pOidCache = new OidCache;
    }
    return t_pOidCache;
}

inline OidCache* TheOidCache()
{
    OidCache* pCache = t_pOidCache;
    return pCache ? pCache : MakeOidCache();
}

// A quick hash of a short byte run for the cache tables: up to four 8-byte words at both ends
// and the middle. Runs that differ elsewhere only share a slot; the full comparison on lookup
// keeps results exact.
inline std::size_t HashBytes(const void* pData, std::size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(pData);
    std::uint64_t qw = n * 0x9E3779B97F4A7C15ull;
    if (n >= 16) {
        qw ^= Load64(p + n - 8) * 0xFF51AFD7ED558CCDull;
        qw ^= Load64(p + n - 16) * 0xC4CEB9FE1A85EC53ull;
        qw ^= Load64(p + (n - 8) / 2) * 0x94D049BB133111EBull;
        qw ^= Load64(p) * 0xBF58476D1CE4E5B9ull;
    } else if (n >= 8) {
        qw ^= Load64(p + n - 8) * 0xFF51AFD7ED558CCDull;
        qw ^= Load64(p) * 0xC4CEB9FE1A85EC53ull;
    } else {
        std::uint64_t qwTail = 0;
        for (std::size_t i = 0; i < n; ++i)
            qwTail = (qwTail << 8) | p[i];
        qw ^= qwTail * 0xFF51AFD7ED558CCDull;
    }
    qw ^= qw >> 32;
    qw *= 0xC4CEB9FE1A85EC53ull;
    qw ^= qw >> 29;
    return static_cast<std::size_t>(qw);
}

// Whether n bytes at pA and pB are equal; runs of up to 64 bytes without a call.
inline bool SameBytes(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t n)
{
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i)
            if (pA[i] != pB[i])
                return false;
        return true;
    }
    if (n > 64)
        return std::memcmp(pA, pB, n) == 0;
    // Whole words, then the last word, which may overlap the one before.
    std::uint64_t qwDiff = Load64(pA + n - 8) ^ Load64(pB + n - 8);
    for (std::size_t i = 0; i + 8 < n; i += 8)
        qwDiff |= Load64(pA + i) ^ Load64(pB + i);
    return qwDiff == 0;
}

// The dotted text of nArcs (at least one) arcs, in one piece of exactly the right size.
QString ArcsText(const std::uint32_t* arcs, int nArcs)
{
    int nText = nArcs - 1;  // the dots
    for (int i = 0; i < nArcs; ++i)
        nText += DecimalDigits(arcs[i]);
    QString strText(nText, Qt::Uninitialized);
    char16_t* pText = reinterpret_cast<char16_t*>(strText.data());
    for (int i = 0; i < nArcs; ++i) {
        if (i > 0)
            *pText++ = u'.';
        const std::uint32_t dw = arcs[i];
        if (dw < 10) {
            *pText++ = static_cast<char16_t>(u'0' + dw);
        } else {
            pText += DecimalDigits(dw);
            PutDecimal(pText, dw);
        }
    }
    return strText;
}
}  // namespace

int CanonicalContents(const QString& strText, std::uint8_t* pContent, int nMax)
{
    const char16_t* const pText = reinterpret_cast<const char16_t*>(strText.constData());
    const int nText = static_cast<int>(strText.size());

    // The last piece, read from the end, and the dot before it.
    int nDot = nText;
    while (nDot > 0 && IsDigit(pText[nDot - 1]))
        --nDot;
    const int nDigits = nText - nDot;
    if (nDigits == 0 || nDigits > 10 || (nDigits > 1 && pText[nDot] == u'0'))
        return -1;
    std::uint64_t qwLast = 0;
    for (int i = nDot; i < nText; ++i)
        qwLast = qwLast * 10u + static_cast<std::uint32_t>(pText[i] - u'0');
    if (qwLast > 0xFFFFFFFFu)
        return -1;
    const auto dwLast = static_cast<std::uint32_t>(qwLast);
    --nDot;
    if (nDot < 1 || pText[nDot] != u'.')
        return -1;

    OidCache* const pCache = nDot <= OidCache::kMaxText ? TheOidCache() : nullptr;
    OidCache::TextPrefix* pEntry = nullptr;
    if (pCache) {
        const std::size_t nBytes = sizeof(char16_t) * static_cast<std::size_t>(nDot);
        pEntry = &pCache->textPrefix[HashBytes(pText, nBytes) & OidCache::kPrefixMask];
        if (pEntry->bValid && pEntry->nChars == nDot &&
            SameBytes(reinterpret_cast<const std::uint8_t*>(pEntry->chars), reinterpret_cast<const std::uint8_t*>(pText),
                      nBytes)) {
            const int nContent = pEntry->nBytes + SubIdSize(dwLast);
            if (nContent > nMax)
                return -1;
            CopyBytes(pContent, pEntry->bytes, pEntry->nBytes);
            PutSubId(pContent + pEntry->nBytes, dwLast);
            return nContent;
        }
    }

    // The prefix, piece by piece, then the last arc.
    std::uint8_t* p = pContent;
    std::uint8_t* const pLimit = pContent + nMax;
    auto put = [&](std::uint32_t dw) {
        if (SubIdSize(dw) > pLimit - p)
            return false;
        p = PutSubId(p, dw);
        return true;
    };
    auto putFirstTwo = [&](std::uint32_t dwFirst, std::uint32_t dwSecond) {
        return dwSecond < 40 && dwFirst <= (0xFFFFFFFFu - dwSecond) / 40 && put(dwFirst * 40u + dwSecond);
    };
    const char16_t* q = pText;
    const char16_t* const qEnd = pText + nDot;
    std::uint32_t dwFirst = 0;
    int nArcs = 0;
    for (;;) {
        const char16_t* const qStart = q;
        std::uint64_t qw = 0;
        for (; q < qEnd && IsDigit(*q); ++q) {
            qw = qw * 10u + static_cast<std::uint32_t>(*q - u'0');
            if (qw > 0xFFFFFFFFu)
                return -1;
        }
        if (q == qStart || (q - qStart > 1 && *qStart == u'0') || (q < qEnd && *q != u'.'))
            return -1;
        const auto dw = static_cast<std::uint32_t>(qw);
        if (nArcs == 0)
            dwFirst = dw;
        else if (!(nArcs == 1 ? putFirstTwo(dwFirst, dw) : put(dw)))
            return -1;
        if (++nArcs == KX_SNMP_MAX_ARCS)  // the last arc would be one too many
            return -1;
        if (q == qEnd)
            break;
        ++q;
    }
    if (nArcs == 1)
        return putFirstTwo(dwFirst, dwLast) ? static_cast<int>(p - pContent) : -1;
    const int nPrefix = static_cast<int>(p - pContent);
    if (!put(dwLast))
        return -1;
    if (pEntry && nPrefix <= OidCache::kMaxBytes) {
        pEntry->bValid = true;
        pEntry->nBytes = static_cast<std::uint8_t>(nPrefix);
        pEntry->nChars = static_cast<std::uint8_t>(nDot);
        CopyBytes(pEntry->bytes, pContent, static_cast<std::size_t>(nPrefix));
        std::memcpy(pEntry->chars, pText, sizeof(char16_t) * static_cast<std::size_t>(nDot));
    }
    return static_cast<int>(p - pContent);
}

int TextContents(const QString& strText, std::uint8_t* pContent)
{
    const int nContent = CanonicalContents(strText, pContent, kMaxOidContent);
    return nContent >= 0 ? nContent : EncodeOid(strText, pContent);
}

bool CheckContents(const std::uint8_t* pContent, int nContent)
{
    // Sub-identifiers end at the bytes without bit 0x80; most are one such byte, so eight bytes
    // without any high bit are taken at once.
    bool bCanonical = true;
    int nEnds = 0;              // sub-identifiers ended
    int nContinued = 0;         // bytes of the current sub-identifier so far (all with bit 0x80)
    std::uint8_t byFirst = 0;   // its first byte
    for (int i = 0; i < nContent;) {
        if (nContinued == 0 && nContent - i >= 8 && (Load64(pContent + i) & 0x8080808080808080ull) == 0) {
            nEnds += 8;
            i += 8;
            continue;
        }
        const std::uint8_t by = pContent[i++];
        if (nContinued == 0)
            byFirst = by;
        if (by & 0x80) {
            ++nContinued;
            continue;
        }
        // Shortest form: no leading 0x80 byte; below 2^32: at most 5 bytes, 5 only from 0x8F down.
        if (byFirst == 0x80 || nContinued > 4 || (nContinued == 4 && byFirst > 0x8F))
            bCanonical = false;
        nContinued = 0;
        ++nEnds;
    }
    // The first sub-identifier holds two arcs. The 65th arc is complete before the contents end,
    // so it is the error when there are both.
    if (nEnds + 1 > KX_SNMP_MAX_ARCS)
        Raise(KX_E_OID_TOO_LONG);
    if (nContinued > 0)
        Raise(KX_E_VARBIND);  // the last sub-identifier runs past the contents
    return bCanonical;
}

QString ContentsText(const std::uint8_t* pContent, int nContent)
{
    if (nContent == 0)
        return QString::fromLatin1("", 0);  // empty, not null

    OidCache* const pCache = nContent <= OidCache::kMaxBytes ? TheOidCache() : nullptr;
    OidCache::Decoded* pEntry = nullptr;
    if (pCache) {
        pEntry = &pCache->decoded[HashBytes(pContent, static_cast<std::size_t>(nContent)) & OidCache::kMask];
        if (pEntry->bValid && pEntry->nBytes == nContent &&
            SameBytes(pEntry->bytes, pContent, static_cast<std::size_t>(nContent))) {
            if (!pEntry->strText.isNull())
                return pEntry->strText;
        } else {
            pEntry->bValid = false;  // a name seen for the first time
        }
    }
    // A name's text is kept from its second conversion on: the names of a walk come once, and
    // keeping each would only free the one before.
    auto remember = [&](const QString& strText) {
        if (!pEntry)
            return;
        if (pEntry->bValid) {
            pEntry->strText = strText;
        } else {
            pEntry->bValid = true;
            pEntry->nBytes = static_cast<std::uint8_t>(nContent);
            CopyBytes(pEntry->bytes, pContent, static_cast<std::size_t>(nContent));
            pEntry->strText = QString();
        }
    };

    // A name whose prefix (all but the last sub-identifier) was seen: the prefix's text from the
    // prefix table and the last arc converted.
    int nLast = nContent - 1;  // where the last sub-identifier starts
    while (nLast > 0 && (pContent[nLast - 1] & 0x80))
        --nLast;
    OidCache::ContentPrefix* pPrefix = nullptr;
    if (pCache && nLast > 0) {
        pPrefix = &pCache->contentPrefix[HashBytes(pContent, static_cast<std::size_t>(nLast)) & OidCache::kPrefixMask];
        if (pPrefix->bValid && pPrefix->nBytes == nLast &&
            SameBytes(pPrefix->bytes, pContent, static_cast<std::size_t>(nLast))) {
            std::uint32_t dw = 0;
            for (int i = nLast; i < nContent; ++i)
                dw = (dw << 7) | (pContent[i] & 0x7Fu);
            const int nPrefixText = static_cast<int>(pPrefix->strText.size());
            QString strText(nPrefixText + 1 + DecimalDigits(dw), Qt::Uninitialized);
            char16_t* pText = reinterpret_cast<char16_t*>(strText.data());
            std::memcpy(pText, pPrefix->strText.constData(), sizeof(char16_t) * static_cast<std::size_t>(nPrefixText));
            pText[nPrefixText] = u'.';
            PutDecimal(pText + strText.size(), dw);
            remember(strText);
            return strText;
        }
    }

    // The arcs first, then the text.
    std::uint32_t arcs[KX_SNMP_MAX_ARCS];
    int nArcs = 0;
    for (int i = 0; i < nContent && nArcs < KX_SNMP_MAX_ARCS;) {
        std::uint32_t dw = 0;
        std::uint8_t by = 0;
        do {
            by = pContent[i++];
            dw = (dw << 7) | (by & 0x7Fu);
        } while ((by & 0x80) && i < nContent);
        if (nArcs == 0) {
            arcs[0] = dw / 40;
            arcs[1] = dw % 40;
            nArcs = 2;
        } else {
            arcs[nArcs++] = dw;
        }
    }
    QString strText = ArcsText(arcs, nArcs);
    if (pPrefix && nArcs >= 3) {
        pPrefix->bValid = true;
        pPrefix->nBytes = static_cast<std::uint8_t>(nLast);
        CopyBytes(pPrefix->bytes, pContent, static_cast<std::size_t>(nLast));
        pPrefix->strText = strText.left(strText.size() - 1 - DecimalDigits(arcs[nArcs - 1]));
    }
    remember(strText);
    return strText;
}

QString Latin1Text(const std::uint8_t* pBytes, int nBytes)
{
    OidCache* const pCache = nBytes <= OidCache::kMaxCommunity ? TheOidCache() : nullptr;
    if (pCache && pCache->nCommunity == nBytes && SameBytes(pCache->community, pBytes, static_cast<std::size_t>(nBytes)))
        return pCache->strCommunity;
    QString strText = QString::fromLatin1(reinterpret_cast<const char*>(pBytes), nBytes);
    if (pCache) {
        pCache->nCommunity = nBytes;
        CopyBytes(pCache->community, pBytes, static_cast<std::size_t>(nBytes));
        pCache->strCommunity = strText;
    }
    return strText;
}

}  // namespace kxsnmp::detail
