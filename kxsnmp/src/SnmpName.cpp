#include <kxsnmp/SnmpName.h>

#include "OidCodec.h"

using kxsnmp::detail::CanonicalContents;
using kxsnmp::detail::ContentsText;
using kxsnmp::detail::CopyBytes;

CSnmpName::CSnmpName(const QString& strText)
{
    Assign(strText);
}

CSnmpName::CSnmpName(const CSnmpName& other)
    : m_strText(other.m_strText), m_bContent(other.m_bContent), m_nContent(other.m_nContent)
{
    if (m_bContent)
        CopyBytes(m_content, other.m_content, m_nContent);
}

CSnmpName& CSnmpName::operator=(const CSnmpName& other)
{
    if (this != &other) {
        m_strText = other.m_strText;
        m_bContent = other.m_bContent;
        m_nContent = other.m_nContent;
        if (m_bContent)
            CopyBytes(m_content, other.m_content, m_nContent);
    }
    return *this;
}

CSnmpName& CSnmpName::operator=(const QString& strText)
{
    Assign(strText);
    return *this;
}

CSnmpName::~CSnmpName() = default;

void CSnmpName::Assign(const QString& strText)
{
    // strText may be this name's own text: it is read before m_strText changes.
    const int nContent = CanonicalContents(strText, m_content, kInlineContent);
    if (nContent >= 0) {
        m_bContent = true;
        m_nContent = static_cast<std::uint8_t>(nContent);
        m_strText = QString();
    } else {
        m_bContent = false;
        m_nContent = 0;
        m_strText = strText;
    }
}

void CSnmpName::SetContent(const std::uint8_t* pContent, int nContent)
{
    m_bContent = true;
    m_nContent = static_cast<std::uint8_t>(nContent);
    CopyBytes(m_content, pContent, static_cast<std::size_t>(nContent));
    m_strText = QString();
}

const QString& CSnmpName::Text() const
{
    if (m_bContent && m_strText.isNull())
        m_strText = ContentsText(m_content, m_nContent);
    return m_strText;
}
