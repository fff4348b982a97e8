// Conversions between the dotted text of an OBJECT IDENTIFIER and its BER contents.
#pragma once

#include <kxsnmp/SnmpTypes.h>

#include <QString>

#include <cstdint>
#include <cstring>

namespace kxsnmp::detail {

// Contents bytes of the longest OBJECT IDENTIFIER (64 arcs of up to 5 bytes).
constexpr int kMaxOidContent = KX_SNMP_MAX_ARCS * 5;

// The contents of a canonical text, written to pContent: pieces of plain decimal digits without
// leading zeros, each below 2^32, 2 to 64 of them, the second below 40 and the first two fitting
// one sub-identifier. These are exactly the texts that ContentsText gives back for the contents.
// -1 (nothing meaningful written) for any other text or when the contents would take more than
// nMax bytes.
int CanonicalContents(const QString& strText, std::uint8_t* pContent, int nMax);

// The contents of any text (kMaxOidContent bytes at pContent), read like atoi piece by piece:
// leading blanks, an optional sign, then digits up to the first other character; an empty or
// non-numeric piece is 0, values are taken modulo 2^32 (so "-1" is 4294967295). Throws code 13
// for more than 64 arcs.
int TextContents(const QString& strText, std::uint8_t* pContent);

// Checks the contents of a received OBJECT IDENTIFIER: code 4 when the last sub-identifier runs
// past them, 13 for more than 64 arcs. Returns whether they are canonical (every sub-identifier
// in its shortest form and below 2^32), so that their text converts back to the same bytes.
bool CheckContents(const std::uint8_t* pContent, int nContent);

// The dotted text of contents that passed CheckContents; arcs are printed as unsigned decimals
// (modulo 2^32), contents without bytes give an empty, not a null, text.
QString ContentsText(const std::uint8_t* pContent, int nContent);

// The text of nBytes Latin-1 bytes (a community); the last one read on this thread is kept.
QString Latin1Text(const std::uint8_t* pBytes, int nBytes);

inline std::uint64_t Load64(const std::uint8_t* p)
{
    std::uint64_t qw;
    std::memcpy(&qw, p, 8);
    return qw;
}

// Copies n bytes; runs of up to 32 bytes, the usual size of names and values, without a call.
inline void CopyBytes(std::uint8_t* pTo, const std::uint8_t* pFrom, std::size_t n)
{
    if (n >= 8 && n <= 16) {
        const std::uint64_t qwHead = Load64(pFrom), qwTail = Load64(pFrom + n - 8);
        std::memcpy(pTo, &qwHead, 8);
        std::memcpy(pTo + n - 8, &qwTail, 8);
    } else if (n > 16 && n <= 32) {
        std::uint64_t qw[4] = {Load64(pFrom), Load64(pFrom + 8), Load64(pFrom + n - 16), Load64(pFrom + n - 8)};
        std::memcpy(pTo, &qw[0], 16);
        std::memcpy(pTo + n - 16, &qw[2], 16);
    } else if (n < 8) {
        for (std::size_t i = 0; i < n; ++i)
            pTo[i] = pFrom[i];
    } else {
        std::memcpy(pTo, pFrom, n);
    }
}

}  // namespace kxsnmp::detail
