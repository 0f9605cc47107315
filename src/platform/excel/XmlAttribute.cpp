/*
 * Escapes a UTF-8 byte string, byte by byte, for a double-quoted XML attribute. Multi-byte
 * sequences pass through unchanged because no escaped character is a byte of one.
 */
#include "XmlAttribute.h"

namespace platform::excel {

QByteArray xmlAttribute(const QByteArray& text)
{
    QByteArray escaped;
    // The input size is a lower bound, since escaping only lengthens the text.
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\r':
            escaped += "&#13;";
            break;
        case '\n':
            escaped += "&#10;";
            break;
        case '\t':
            escaped += "&#9;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace platform::excel
