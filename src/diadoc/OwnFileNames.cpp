#include "OwnFileNames.h"

#include "base/Graphemes.h"
#include "base/PrintableText.h"

using namespace Qt::StringLiterals;

namespace diadoc {

QString OwnFileNames::documentLinkName(const QString& documentId)
{
    QString id = core::Graphemes::last(documentId, 36);
    for (QChar& character : id) {
        if (character == u'/' || character == u'\\' || character.category() == QChar::Other_Control)
            character = u'_';
    }
    // Half a surrogate pair would be written as U+FFFD and never read back as this name.
    return u"diadoc.documentID="_s + core::PrintableText::cleaned(id) + u".url"_s;
}

QStringList OwnFileNames::of(const QString& documentId)
{
    return {QString::fromUtf16(kMetadataFileName), documentLinkName(documentId)};
}

} // namespace diadoc
