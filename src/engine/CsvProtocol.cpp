/*
 * Turns the unloaded document list into CSV text and writes it through ProtocolOutput.
 * write(fileName) resolves the short path and passes the file to write(device). That method runs
 * writeLines inside ProtocolOutput::writeWhole, and each document becomes one line built by
 * line(), whose ten fields each pass through writtenField. The progress object is stepped after
 * every line and may stop the loop, in which case cutLine ends the file. A failure reported by
 * writeWhole is shown in a critical message box and makes the result false.
 */
#include "CsvProtocol.h"

#include <array>
#include <utility>

#include <QFileDevice>
#include <QIODevice>

#include "ProtocolOutput.h"
#include "ProtocolTexts.h"
#include "base/Error.h"
#include "base/PrintableText.h"
#include "core/ApplicationTitle.h"
#include "core/MsgBox.h"
#include "core/mOther.h"
#include "diadoc/AsyncDocRecord.h"
#include "diadoc/PersonRecord.h"

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// Every record line and the cut line end with this pair, so the file keeps Windows line ends on
// any platform.
constexpr char16_t kCrLf[] = u"\r\n";

// A spreadsheet that opens the file would run such a text as a formula (CSV injection).
bool startsLikeAFormula(const QString& text)
{
    // Only the first character counts: "=SUM(A1)" matches, while "A=1" or an empty text does not.
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
}

void showFailure(core::UiServices& ui, const QString& aFileName, const core::Error& error)
{
    core::mOther::iMsgBox(ui, ProtocolTexts::writeFailureText(aFileName, error), core::msgbox::vbCritical,
                          QString::fromUtf16(core::kApplicationTitle));
}

} // namespace

CsvProtocol::CsvProtocol(const ProtocolSource& source, ProtocolProgress& progress, core::UiServices& ui)
    : m_source(source)
    , m_progress(progress)
    , m_ui(ui)
{
}

QString CsvProtocol::writtenField(const QString& field, Source source)
{
    // Cleaning and trimming come first, so the formula check below looks at the first character
    // that will actually be written.
    QString text = ProtocolTexts::trimBlanks(core::PrintableText::cleaned(field));
    if (source == Source::Outside && startsLikeAFormula(text))
        text.prepend(u'\'');
    // Quotes are doubled before the quoting test, so a field holding a quote always ends up
    // enclosed. Example: a "b"; c becomes "a ""b""; c" because of the semicolon, while =1 from
    // outside becomes '=1 without quotes.
    text.replace(u'"', u"\"\""_s);
    const bool quoted = text.contains(u',') || text.contains(u';') || text.contains(u'"') || text.contains(u'\r')
                        || text.contains(u'\n');
    return quoted ? u'"' + text + u'"' : text;
}

bool CsvProtocol::write(const QString& aFileName)
{
    const auto file = ProtocolOutput::fileFor(core::mOther::GetShortPathEx(aFileName, false));
    return write(*file, aFileName);
}

bool CsvProtocol::write(QIODevice& device, const QString& aFileName)
{
    const auto writeLines = [this](ProtocolOutput& out) {
        const DocRecordList& list = m_source.unloadedList;
        // The step count is the list size, so numberStep reaches stepCount exactly on the last
        // document.
        const int stepCount = static_cast<int>(list.size());
        int numberStep = 0;
        bool rCancel = false;
        for (const auto& doc : list) {
            out.write(line(*doc));
            ++numberStep;
            m_progress.StepChange(stepCount, numberStep, rCancel);
            if (rCancel) {
                // The file has no header a reader could look to: a cut file says so in its last line.
                if (numberStep < stepCount)
                    out.write(cutLine(numberStep, stepCount));
                break;
            }
        }
    };
    // A cancel is not a failure: writeWhole only returns an error when writing failed, so a cut
    // file still makes write answer true.
    const auto failure =
        ProtocolOutput::writeWhole(device, ProtocolOutput::Missing::QuestionMarks, m_progress, writeLines);
    if (failure)
        showFailure(m_ui, aFileName, *failure);
    return !failure;
}

QString CsvProtocol::cutLine(int written, int total)
{
    return u"Запись протокола остановлена: протокол неполный, записано документов: "_s + QString::number(written)
           + u" из "_s + QString::number(total) + u".\r\n"_s;
}

QString CsvProtocol::line(const diadoc::AsyncDocRecord& doc) const
{
    // Without the persons collection neither the document type nor the organisation can be
    // resolved, so the line raises objectNotSet instead of being written.
    if (m_source.persons == nullptr)
        throw core::objectNotSet();
    const auto person = ProtocolTexts::personOf(*m_source.persons, doc);
    // The statuses of a type the tables do not know are the service's codes, and the folder is
    // built from names: both count as text from outside.
    const std::array<std::pair<QString, Source>, 10> fields = {{
        {doc.DocumentName, Source::Outside},
        {ProtocolTexts::dateReceivedText(doc.Timestamp), Source::Program},
        {ProtocolTexts::organisationText(*person, doc), Source::Outside},
        {doc.DocumentDate, Source::Outside},
        {doc.DocumentNumber, Source::Outside},
        {person->GetDocTypeName(doc.TypeNamedId), Source::Outside},
        {ProtocolTexts::directionText(doc), Source::Program},
        {ProtocolTexts::statusesText(doc, u";"), Source::Outside},
        {doc.Counteragent, Source::Outside},
        {ProtocolTexts::relativeFolder(doc.PathForDownload, m_source.path, m_source.folders), Source::Outside},
    }};
    QString text;
    // Fields are joined with ";", so every line holds nine separators even when some fields are
    // empty.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += u';';
        text += writtenField(fields[i].first, fields[i].second);
    }
    return text + kCrLf;
}

} // namespace engine
