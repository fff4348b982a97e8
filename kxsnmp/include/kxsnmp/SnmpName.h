// The name of a variable binding: dotted text to the caller, kept in the compact form it is sent in.
#pragma once

#include <kxsnmp/KxSnmpExport.h>

#include <QString>

#include <cstdint>
#include <string>

class CBerBuffer;
class CSnmpMsg;

// A binding's name. It is set and read as dotted decimal text. Whenever the text converts to the
// contents of an OBJECT IDENTIFIER and back to exactly the same text (plain decimal arcs, no
// leading zeros, each below 2^32, the second below 40), the name is kept as those contents and
// its text is made on the first read; any other text is kept as it was given and converted when
// the binding is encoded. A received name is so never turned into text unless it is read.
//
// Reading fills in the text, so a name, like the binding it belongs to, is used by one thread at
// a time.
class KXSNMP_EXPORT CSnmpName
{
public:
    // A null text, as a default-constructed QString.
    CSnmpName() noexcept {}
    CSnmpName(const QString& strText);  // NOLINT(google-explicit-constructor): set as text
    CSnmpName(const CSnmpName& other);
    CSnmpName& operator=(const CSnmpName& other);
    CSnmpName& operator=(const QString& strText);
    ~CSnmpName();

    // The dotted text, made on the first read of a name kept as contents.
    const QString& Text() const;
    operator const QString&() const { return Text(); }  // NOLINT(google-explicit-constructor): read as text

    // The reads of the text that callers of a plain string field use most.
    bool isEmpty() const { return m_bContent ? m_nContent == 0 : m_strText.isEmpty(); }
    bool isNull() const { return m_bContent ? false : m_strText.isNull(); }
    qsizetype size() const { return Text().size(); }
    bool startsWith(const QString& strPrefix) const { return Text().startsWith(strPrefix); }
    std::string toStdString() const { return Text().toStdString(); }

    friend bool operator==(const CSnmpName& a, const CSnmpName& b) { return a.Text() == b.Text(); }
    friend bool operator==(const CSnmpName& a, const QString& b) { return a.Text() == b; }
    friend bool operator==(const QString& a, const CSnmpName& b) { return a == b.Text(); }
    friend bool operator!=(const CSnmpName& a, const CSnmpName& b) { return !(a == b); }
    friend bool operator!=(const CSnmpName& a, const QString& b) { return !(a == b); }
    friend bool operator!=(const QString& a, const CSnmpName& b) { return !(a == b); }

private:
    // Contents of up to this many bytes are kept (names of up to about 50 arcs).
    static constexpr int kInlineContent = 62;

    void Assign(const QString& strText);
    // Keeps nContent bytes of contents (at most kInlineContent) that converting back would give.
    void SetContent(const std::uint8_t* pContent, int nContent);

    mutable QString m_strText;  // the given text, or the contents' text once read
    bool m_bContent = false;    // the name is m_content
    std::uint8_t m_nContent = 0;
    std::uint8_t m_content[kInlineContent];

    friend class CBerBuffer;
    friend class CSnmpMsg;
};
