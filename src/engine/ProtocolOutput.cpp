#include "ProtocolOutput.h"

#include <cerrno>

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>

#include "ProtocolSource.h"
#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/SystemFailure.h"
#include "base/TextCodec.h"
#include "core/ReplacingFile.h"

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// Raises the failure of the device, whose failing call left the errno given (the device keeps
// only a text of it).
[[noreturn]] void raiseDeviceFailure(QIODevice& device, int cause)
{
    // Something that is no file at the protocol's name is told as what it is.
    if (auto* file = qobject_cast<core::ReplacingFile*>(&device); file != nullptr && !file->refusal().isEmpty())
        throw core::Error(core::failure::kPathFileAccessNumber, file->refusal());
    // A file's buffer that the disk took only in part may fail without a reason of the system:
    // the next write of the rest is refused with it ("No space left").
    if (auto* file = qobject_cast<QFileDevice*>(&device); file != nullptr && file->isOpen() && cause == 0) {
        errno = 0;
        if (!file->flush())
            cause = errno;
    }
    throw core::SystemFailure::errorOf(cause);
}

} // namespace

ProtocolOutput::ProtocolOutput(QIODevice& device, Missing missing)
    : m_device(device)
    , m_missing(missing)
{
}

std::unique_ptr<QFileDevice> ProtocolOutput::fileFor(const QString& fileName)
{
    // The protocol replaces its name whole when complete, a link there included, never written
    // through; it is on the disk before it takes the name.
    return std::make_unique<core::ReplacingFile>(fileName);
}

void ProtocolOutput::open(QIODevice& device)
{
    if (device.isOpen())
        return;
    errno = 0;
    if (!device.open(QIODevice::WriteOnly | QIODevice::Truncate))
        raiseDeviceFailure(device, errno);
}

void ProtocolOutput::complete(QIODevice& device)
{
    if (auto* file = qobject_cast<core::ReplacingFile*>(&device); file != nullptr) {
        errno = 0;
        if (!file->commit())
            raiseDeviceFailure(*file, errno);
        return;
    }
    device.close();
}

void ProtocolOutput::abandon(QIODevice& device)
{
    if (auto* file = qobject_cast<core::ReplacingFile*>(&device); file != nullptr) {
        file->cancelWriting();
        return;
    }
    device.close();
}

std::optional<core::Error> ProtocolOutput::writeWhole(QIODevice& device, Missing missing, ProtocolProgress& progress,
                                                      const std::function<void(ProtocolOutput&)>& body)
{
    progress.OnBegin();
    try {
        open(device);
        ProtocolOutput out(device, missing);
        body(out);
        out.finish();
        complete(device);
    } catch (...) {
        const core::Error error = core::currentError();
        abandon(device);
        return error;
    }
    progress.OnEnd();
    return std::nullopt;
}

void ProtocolOutput::write(QStringView text)
{
    const QByteArray bytes = m_missing == Missing::References ? core::TextCodec::toCp1251WithReferences(text)
                                                              : core::TextCodec::toCp1251(text);
    // A device may take the bytes in parts; only a refusal is a failure.
    for (qint64 written = 0; written < bytes.size();) {
        errno = 0;
        const qint64 n = m_device.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            fail(errno);
        written += n;
        m_bytesWritten += n;
    }
}

void ProtocolOutput::finish()
{
    errno = 0;
    if (auto* file = qobject_cast<QFileDevice*>(&m_device); file != nullptr && !file->flush())
        fail(errno);
}

void ProtocolOutput::fail(int cause) const
{
    raiseDeviceFailure(m_device, cause);
}

} // namespace engine
