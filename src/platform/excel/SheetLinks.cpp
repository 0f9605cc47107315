/*
 * Writes a sheet's hyperlinks into two XML files in a folder: hyperlinks<sheet>.xml holds a
 * <hyperlinks> element with one entry per cell, and sheet<sheet>.xml.rels holds the matching
 * external relationships. The constructor opens both and writes their openings, each add appends
 * one entry to each file under the same "rId" number, and finish closes the elements and flushes
 * both files, so the calls must come in that order. Every failed open, write or flush raises
 * through XlsxWriteFailure with the errno it left. The static takes and the part names need no
 * instance.
 */
#include "SheetLinks.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include "XlsxWriteFailure.h"
#include "XmlAttribute.h"
#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/LinkAddress.h"
#include "base/WholeWrite.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

// Whether libxlsxwriter would escape anything in an address that is already percent-encoded
// (controls, blanks and non-ASCII are escapes by then): a character of its list, or a "%" that
// starts no escape. Asked here rather than of the library, whose escaping allocates without a
// check: short of memory it ended the process.
bool needsLibraryEscape(const QString& target)
{
    // The characters that still count as needing an escape once controls, blanks and non-ASCII
    // have been percent-encoded.
    static const QString escaped = u" \"<>[]^`{}"_s;
    const auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    };
    for (qsizetype i = 0; i < target.size(); ++i) {
        const QChar c = target.at(i);
        if (escaped.contains(c))
            return true;
        // A "%" needs two hex digits after it: for "a%2" the check of i + 2 against the size fails
        // at once, and for "%zz" the digit test fails, so both return true.
        if (c == u'%' && (i + 2 >= target.size() || !isHex(target.at(i + 1)) || !isHex(target.at(i + 2))))
            return true;
    }
    return false;
}

} // namespace

bool SheetLinks::takes(const QString& address)
{
    // Well within both the 255 characters of older spreadsheets and libxlsxwriter's own limit.
    constexpr qsizetype kMaxLength = 255;
    static const QString schemes[] = {u"http://"_s, u"https://"_s, u"ftp://"_s, u"ftps://"_s, u"mailto:"_s};
    const bool web = std::any_of(std::begin(schemes), std::end(schemes),
                                 [&](const QString& scheme) { return address.startsWith(scheme); });
    // Length and the "#" test are taken on the percent-encoded form, which can be longer than the
    // address given.
    const QString target = core::LinkAddress::encoded(address);
    if (!web || target.size() > kMaxLength || target.contains(u'#'))
        return false;
    return !needsLibraryEscape(target);
}

SheetLinks::SheetLinks(const QString& folder, int sheet)
    : m_sheet(sheet)
    , m_element(std::make_unique<QFile>(QDir(folder).filePath(u"hyperlinks%1.xml"_s.arg(sheet))))
    , m_relationships(std::make_unique<QFile>(QDir(folder).filePath(u"sheet%1.xml.rels"_s.arg(sheet))))
{
    // errno is cleared before each open so that the raised failure carries only the cause of this
    // open.
    for (QFile* file : {m_element.get(), m_relationships.get()}) {
        errno = 0;
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            XlsxWriteFailure::raise(*file, errno);
    }
    write(*m_element, "<hyperlinks>");
    write(*m_relationships, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
}

SheetLinks::~SheetLinks() = default;

void SheetLinks::add(int row, int column, const QString& address)
{
    // lxw_rowcol_to_cell counts from zero, hence the minus one: row 3, column 2 gives "B3".
    char cell[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(cell, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1));
    // The count is kept per instance and raised before use, so the first link is "rId1", and the
    // same id ties the hyperlink entry to its relationship.
    const QByteArray id = "rId" + QByteArray::number(++m_count);
    write(*m_element, "<hyperlink ref=\"" + QByteArray(cell) + "\" r:id=\"" + id + "\"/>");
    // The target is encoded as takes judges it and passed through xmlAttribute before it goes
    // inside the quoted attribute.
    write(*m_relationships, "<Relationship Id=\"" + id
                                + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                  "hyperlink\" Target=\""
                                + xmlAttribute(core::LinkAddress::encoded(address).toUtf8())
                                + "\" TargetMode=\"External\"/>");
}

void SheetLinks::finish()
{
    // The closing tags go through write, so a failure here raises like any other write.
    write(*m_element, "</hyperlinks>");
    write(*m_relationships, "</Relationships>");
    for (QFile* file : {m_element.get(), m_relationships.get()}) {
        errno = 0;
        // A file is closed only after its flush succeeded; a failed flush raises and leaves it to
        // the destructor.
        if (!core::WholeWrite::flush(*file))
            XlsxWriteFailure::raise(*file, errno);
        file->close();
    }
}

QString SheetLinks::elementFile() const
{
    return m_element->fileName();
}

QString SheetLinks::relationshipsFile() const
{
    return m_relationships->fileName();
}

QString SheetLinks::sheetPart(int sheet)
{
    return u"xl/worksheets/sheet%1.xml"_s.arg(sheet);
}

QString SheetLinks::relationshipsPart(int sheet)
{
    return u"xl/worksheets/_rels/sheet%1.xml.rels"_s.arg(sheet);
}

// Each write must go through whole; errno is cleared first so the failure names the write's own
// cause.
void SheetLinks::write(QFile& file, const QByteArray& bytes)
{
    errno = 0;
    if (!core::WholeWrite::write(file, bytes.constData(), bytes.size()))
        XlsxWriteFailure::raise(file, errno);
}

} // namespace platform::excel
