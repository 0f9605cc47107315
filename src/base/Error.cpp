/*
 * Builds the program's numbered errors and turns any caught exception into one of them.
 * currentError rethrows the exception being handled and maps each kind onto a number from
 * FailureTexts; system error codes go through SystemFailure when it knows them. addPlace puts the
 * place of the catch in front of the description. what() returns bytes kept in m_what, so every
 * change to the description must rebuild them.
 */
#include "Error.h"

#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "FailureTexts.h"
#include "SystemFailure.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {

Error fromSystemError(const std::error_code& code, const char* what)
{
    // A missing file is matched before SystemFailure sees the code, so it always gets its own
    // number.
    if (code == std::errc::no_such_file_or_directory)
        return Error(failure::kFileNotFoundNumber, u"File not found"_s);
    if (code.category() == std::generic_category() || code.category() == std::system_category()) {
        if (SystemFailure::kindOf(code.value()) != SystemFailure::Kind::Other)
            return SystemFailure::errorOf(code.value());
    }
    // Codes of other categories, and kinds SystemFailure calls Other, keep the library's text
    // under the path/file access number.
    return Error(failure::kPathFileAccessNumber, QString::fromLocal8Bit(what));
}

} // namespace

Error::Error(int number, QString description, QString source)
    : m_number(number)
    , m_description(std::move(description))
    , m_source(std::move(source))
    , m_what(m_description.toUtf8())
{
}

void Error::addPlace(QStringView module, QStringView procedure, int line)
{
    m_description = describeAt(module, procedure, line, m_source, m_description);
    // The source is folded into the text once; clearing it keeps a second addPlace from repeating
    // it.
    m_source.clear();
    m_what = m_description.toUtf8();
}

const char* Error::what() const noexcept
{
    return m_what.constData();
}

QString describeAt(QStringView module, QStringView procedure, int line, const QString& source,
                   const QString& description)
{
    QString text = u"["_s + QStringView(kApplicationName) + u"::"_s;
    text += module.isEmpty() ? u"?"_s : module.toString();
    if (!procedure.isEmpty())
        text += u'.' + procedure.toString();
    if (line != 0)
        text += u" ("_s + QString::number(line) + u')';
    text += u']';
    if (!source.isEmpty())
        text += u"\r\n["_s + source + u']';
    const bool startsWithBreak = description.startsWith(u'\r') || description.startsWith(u'\n');
    if (!startsWithBreak)
        text += u"\r\n"_s;
    return text + description;
}

Error objectNotSet()
{
    return Error(failure::kObjectNotSetNumber, QString::fromUtf16(failure::kObjectNotSet));
}

Error currentError()
{
    try {
        // Only valid inside a catch block. The filesystem_error handler must stay above the
        // system_error one, since it derives from it.
        throw;
    } catch (const Error& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return Error(failure::kOutOfMemoryNumber, QString::fromUtf16(failure::kBadAllocation));
    } catch (const std::filesystem::filesystem_error& e) {
        return fromSystemError(e.code(), e.what());
    } catch (const std::system_error& e) {
        return fromSystemError(e.code(), e.what());
    } catch (const std::exception& e) {
        return Error(failure::kUnspecifiedNumber, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Error(failure::kUnspecifiedNumber, u"Unknown failure"_s);
    }
}

} // namespace core
