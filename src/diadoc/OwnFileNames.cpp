#include "OwnFileNames.h"

#include "base/Graphemes.h"
#include "base/PrintableText.h"

using namespace Qt::StringLiterals;

namespace diadoc {

QString OwnFileNames::documentLinkName(const QString& documentId)
{
    QString id = documentId;
    for (QChar& character : id) {
        if (character == u'/' || character == u'\\' || character.category() == QChar::Other_Control)
            character = u'_';
    }
    // Half a surrogate pair would be written as U+FFFD and never read back as this name. The
    // identifier is cleaned before it is cut, so that the characters counted are those written.
    return u"diadoc.documentID="_s + core::Graphemes::last(core::PrintableText::cleaned(id), 36) + u".url"_s;
}

QStringList OwnFileNames::of(const QString& documentId)
{
    return {QString::fromUtf16(kMetadataFileName), documentLinkName(documentId)};
}

} // namespace diadoc
