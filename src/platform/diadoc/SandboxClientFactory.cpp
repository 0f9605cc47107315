/*
 * Maps server addresses to shared emulated services and creates client objects over them.
 * SandboxHub turns an address into a folder, checks that the folder holds the sandbox description
 * file, and keeps one SandboxService per canonical folder path in a hash guarded by a mutex.
 * SandboxClientFactory owns one hub and gives it, with the library version, to every client it
 * creates, or throws the stored error instead while creation is made to fail.
 */
#include "SandboxClientFactory.h"

#include <utility>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

#include "SandboxClient.h"
#include "SandboxLoader.h"
#include "SandboxService.h"

using namespace Qt::StringLiterals;

namespace platform::diadoc {

SandboxHub::SandboxHub(std::function<qint64()> clockMs)
    : m_clockMs(std::move(clockMs))
{
}

QString SandboxHub::folderOf(const QString& serverUrl)
{
    const QString address = serverUrl.trimmed();
    if (address.startsWith(u"file://"_s, Qt::CaseInsensitive))
        return QUrl(address).toLocalFile();
    // Any other scheme, or a blank address, gives an empty folder, which resolve reports as no
    // connection.
    if (address.isEmpty() || address.contains(u"://"_s))
        return {};
    return address;
}

std::shared_ptr<SandboxService> SandboxHub::resolve(const QString& serverUrl)
{
    const QString folder = folderOf(serverUrl);
    const QFileInfo info(folder);
    // A folder with no sandbox.json at all is no sandbox; one whose file is bad is a broken sandbox,
    // which the loader names.
    const QFileInfo description(QDir(folder).filePath(QString::fromUtf16(SandboxLoader::kFileName)));
    // A symlink named as the description file counts as present even when it points nowhere, so
    // the loader reports it as a broken sandbox rather than a failed connection.
    if (folder.isEmpty() || !info.isDir() || (!description.exists() && !description.isSymLink()))
        SandboxService::raise(noConnectionText(serverUrl), -2147012867);
    // Keyed by the canonical path, so two spellings of one folder share one service and its
    // fault-rule counts.
    const QString key = info.canonicalFilePath();
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_services.constFind(key); found != m_services.constEnd())
            return found.value();
    }
    // The sandbox is loaded outside the lock, so a slow read does not hold up other lookups.
    auto service = std::make_shared<SandboxService>(SandboxLoader::load(key), m_clockMs);
    const std::lock_guard lock(m_mutex);
    return *m_services.insert(key, service);
}

QString SandboxHub::noConnectionText(const QString& serverUrl)
{
    const QString address = serverUrl.trimmed();
    return QString::fromUtf16(sandboxtext::kNoConnection)
           + (address.isEmpty() ? u"Нет связи с сервером: адрес сервера не задан"_s
                                : u"Нет связи с сервером по адресу «"_s + address + u'»')
           + u". Эмулятор сервиса Диадок принимает только адрес папки образца сервиса с файлом sandbox.json: "
             u"путь к локальной папке (/путь/к/папке) или URL вида file:///путь/к/папке"_s;
}

std::shared_ptr<SandboxService> SandboxHub::tryResolve(const QString& serverUrl)
{
    // Only core::Error becomes nullptr; any other exception still propagates.
    try {
        return resolve(serverUrl);
    } catch (const core::Error&) {
        return nullptr;
    }
}

SandboxClientFactory::SandboxClientFactory(std::function<qint64()> clockMs)
{
    // Without a clock, elapsed time is counted from the factory's construction; the shared timer
    // stays alive inside every copy of the lambda.
    if (!clockMs) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        clockMs = [timer] { return timer->elapsed(); };
    }
    m_hub = std::make_shared<SandboxHub>(std::move(clockMs));
}

std::shared_ptr<DiadocClient> SandboxClientFactory::create()
{
    // Each call throws a fresh copy of the stored error until restoreCreation clears it.
    if (m_createError)
        throw *m_createError;
    return std::make_shared<SandboxClient>(m_hub, m_libraryVersion);
}

void SandboxClientFactory::failCreation(std::optional<core::Error> error)
{
    m_createError =
        error ? *error : core::Error(kCannotCreateObjectNumber, QString::fromUtf16(kCannotCreateObjectText));
}

} // namespace platform::diadoc
