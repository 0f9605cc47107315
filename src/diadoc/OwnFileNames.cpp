#include "OwnFileNames.h"

#include "base/Graphemes.h"
#include "base/PrintableText.h"

using namespace Qt::StringLiterals;

namespace diadoc {

namespace {

constexpr char16_t kLinkPrefix[] = u"diadoc.documentID=";
constexpr char16_t kLinkExtension[] = u".url";
// The longest name of one file, in bytes of UTF-8, that file systems accept.
constexpr qsizetype kMaxNameBytes = 255;

// The last count characters of the identifier, fewer when their UTF-8 passes budget bytes: the
// characters at the start go first, so that the end that tells identifiers apart stays. A last
// letter whose marks alone pass the budget keeps as many of its last code points as fit, never
// half a surrogate pair, so that the name keeps something of the identifier.
QString lastCharacters(const QString& id, qsizetype count, qsizetype budget)
{
    const QString kept = core::Graphemes::last(id, count);
    if (kept.toUtf8().size() <= budget)
        return kept;
    for (const qsizetype end : core::Graphemes::ends(kept)) {
        if (end < kept.size() && QStringView(kept).sliced(end).toUtf8().size() <= budget)
            return kept.sliced(end);
    }
    qsizetype start = kept.size();
    while (start > 0) {
        const qsizetype next = start >= 2 && kept.at(start - 1).isLowSurrogate() && kept.at(start - 2).isHighSurrogate()
                                   ? start - 2
                                   : start - 1;
        if (QStringView(kept).sliced(next).toUtf8().size() > budget)
            break;
        start = next;
    }
    return kept.sliced(start);
}

} // namespace

QString OwnFileNames::documentLinkName(const QString& documentId)
{
    QString id = documentId;
    for (QChar& character : id) {
        if (character == u'/' || character == u'\\' || character.category() == QChar::Other_Control)
            character = u'_';
    }
    // Half a surrogate pair would be written as U+FFFD and never read back as this name. The
    // identifier is cleaned before it is cut, so that the characters counted are those written.
    const QString prefix = QString::fromUtf16(kLinkPrefix);
    const QString extension = QString::fromUtf16(kLinkExtension);
    const qsizetype budget = kMaxNameBytes - prefix.toUtf8().size() - extension.toUtf8().size();
    return prefix + lastCharacters(core::PrintableText::cleaned(id), 36, budget) + extension;
}

QStringList OwnFileNames::of(const QString& documentId)
{
    return {QString::fromUtf16(kMetadataFileName), documentLinkName(documentId)};
}

} // namespace diadoc
