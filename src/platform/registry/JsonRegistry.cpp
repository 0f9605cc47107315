/*
 * Keeps registry-style keys and typed values as one JSON file per hive in a folder. Reads go
 * through a per-hive cache, reloaded whenever the file's stamp (inode, size, modification time)
 * changes. Each write takes a lock file beside the store, re-reads the file, applies the change,
 * saves through QSaveFile and refreshes the cache. A batch holds changes for one hive in memory,
 * where reads of that hive see them, and replays them on the file at commit. Key paths and value
 * names match by case folding, while the first spelling is kept for listing and saving.
 */
#include "JsonRegistry.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/LocalPath.h"
#include "base/SystemErrorText.h"
#include "base/SystemFailure.h"
#include "base/WholeWrite.h"

using namespace Qt::StringLiterals;

namespace platform::registry {

namespace {

// Written as "format" in every saved file; loading refuses any other value as damaged.
constexpr int kFormatVersion = 1;

QStringList segmentsOf(const QString& keyPath)
{
    // SkipEmptyParts drops leading, trailing and doubled backslashes, so "\A\\B\" gives A and B.
    return keyPath.split(u'\\', Qt::SkipEmptyParts);
}

QString normalPath(const QString& keyPath)
{
    // Several spellings of a path become one, e.g. "Software\\App\" becomes "Software\App", which
    // is both the stored path and, once folded, the map key.
    return segmentsOf(keyPath).join(u'\\');
}

QString folded(const QString& text)
{
    // Case folding, rather than lowercasing, builds the lookup keys, so names that differ only in
    // case meet in one entry.
    return text.toCaseFolded();
}

QString typeName(ValueType type)
{
    // These tags are the strings valueFromJson accepts back.
    switch (type) {
    case ValueType::Sz:
        return u"SZ"_s;
    case ValueType::Dword:
        return u"DWORD"_s;
    case ValueType::Qword:
        return u"QWORD"_s;
    case ValueType::MultiSz:
        return u"MULTI_SZ"_s;
    case ValueType::Binary:
        return u"BINARY"_s;
    }
    return {};
}

QJsonValue dataOf(const Value& value)
{
    switch (typeOf(value)) {
    case ValueType::Sz:
        return std::get<QString>(value);
    case ValueType::Dword:
        // Widened so that every 32-bit value up to 4294967295 is stored as a non-negative JSON
        // number.
        return static_cast<qint64>(std::get<quint32>(value));
    case ValueType::Qword:
        // Kept as digits: a JSON number loses the low bits of a large 64-bit value.
        return QString::number(std::get<quint64>(value));
    case ValueType::MultiSz:
        return QJsonArray::fromStringList(std::get<QStringList>(value));
    case ValueType::Binary:
        // Bytes are saved as Base64 text, which valueFromJson decodes strictly.
        return QString::fromLatin1(std::get<QByteArray>(value).toBase64());
    }
    return {};
}

core::Error damaged(const QString& file, const QString& why)
{
    // The file was read, but its content is not a valid store; the message names the file with
    // native separators and the reason.
    return core::Error(core::failure::kPathFileAccessNumber,
                       u"Файл реестра повреждён: "_s + QDir::toNativeSeparators(file) + u" ("_s + why + u')',
                       u"JsonRegistry"_s);
}

core::Error unreadable(const QString& file, const QString& why)
{
    // The store exists but could not be opened, examined or read. A missing file is not this
    // error; it counts as an empty store.
    return core::Error(core::failure::kPathFileAccessNumber,
                       u"Нет доступа к файлу реестра "_s + QDir::toNativeSeparators(file) + u" ("_s + why + u')',
                       u"JsonRegistry"_s);
}

Value valueFromJson(const QString& file, const QString& type, const QJsonValue& data)
{
    // A value is taken only when its tag and JSON kind agree. An unknown tag, a kind that does not
    // match, a DWORD outside 0..4294967295, a QWORD that is not unsigned decimal digits or bad
    // Base64 all end in the damaged error.
    if (type == u"SZ" && data.isString())
        return data.toString();
    if (type == u"DWORD" && data.isDouble()) {
        // toInteger returns the -1 default for a number that is not integral, so such a number
        // fails the range check.
        const qint64 number = data.toInteger(-1);
        if (number >= 0 && number <= 0xFFFFFFFFLL)
            return static_cast<quint32>(number);
    }
    if (type == u"QWORD" && data.isString()) {
        bool ok = false;
        const quint64 number = data.toString().toULongLong(&ok);
        if (ok)
            return number;
    }
    if (type == u"MULTI_SZ" && data.isArray()) {
        QStringList texts;
        const QJsonArray items = data.toArray();
        for (const QJsonValue item : items)
            texts.append(item.toString());
        return texts;
    }
    if (type == u"BINARY" && data.isString()) {
        auto decoded =
            QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return *decoded;
    }
    throw damaged(file, u"value of type "_s + type);
}

} // namespace

ValueType typeOf(const Value& value)
{
    // ValueType's enumerators have to follow the order of Value's alternatives, since the variant
    // index is cast straight to the type.
    return static_cast<ValueType>(value.index());
}

JsonRegistry::JsonRegistry(QString folder, MachineAccess machineAccess)
    : m_folder(std::move(folder))
    , m_machineAccess(machineAccess)
{
}

QString JsonRegistry::defaultFolder()
{
    // When set and non-empty, the environment variable replaces the per-user configuration
    // location.
    const QString fromEnvironment = qEnvironmentVariable("N7_REGISTRY_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/N7_Fetchling/registry"_s;
}

QString JsonRegistry::fileOf(Hive hive) const
{
    // Every hive other than User maps to machine.json.
    return m_folder + (hive == Hive::User ? u"/user.json"_s : u"/machine.json"_s);
}

JsonRegistry::Stamp JsonRegistry::stampOf(const QString& file) const
{
    // A version of the file is identified by inode, size and modification time in nanoseconds
    // (seconds times 1000000000 plus nanoseconds). A replacement by rename changes the inode even
    // when size and time match.
    struct stat info = {};
    if (::stat(core::LocalPath::encoded(file).constData(), &info) != 0) {
        if (errno == ENOENT)
            return {};
        // A folder that cannot be searched, or a file where the folder should be: the store cannot be
        // read, which is not the same as an empty one.
        throw unreadable(file, core::systemErrorText(errno));
    }
    return {true, static_cast<qint64>(info.st_ino), static_cast<qint64>(info.st_size),
            static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

JsonRegistry::Keys JsonRegistry::loadFile(const QString& file) const
{
    // Opened without waiting, then checked: a pipe or a device put in the file's place would
    // otherwise block the program for ever on the first read.
    const int descriptor = ::open(core::LocalPath::encoded(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // A missing file is an empty store, not an error.
        if (errno == ENOENT)
            return {};
        throw unreadable(file, core::systemErrorText(errno));
    }
    QFile input;
    // Once this open succeeds, input owns the descriptor and closes it, including on the throws
    // below; only a failed open needs the manual close.
    if (!input.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw unreadable(file, input.errorString());
    }
    struct stat info = {};
    // The check runs on the open descriptor, so the object checked is the one read, not whatever
    // the path names later.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        throw unreadable(file, u"это не обычный файл"_s);
    const QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError)
        throw unreadable(file, input.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Any parse error, or a top-level value that is not an object, marks the file as damaged.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw damaged(file, parseError.errorString());
    const QJsonObject root = document.object();
    // A missing or non-numeric format reads as 0 and is refused like any other version.
    if (root.value(u"format"_s).toInt() != kFormatVersion)
        throw damaged(file, u"unknown format"_s);
    if (!root.value(u"keys"_s).isArray())
        throw damaged(file, u"нет списка ключей"_s);

    Keys keys;
    const QJsonArray keyValues = root.value(u"keys"_s).toArray();
    for (const QJsonValue keyValue : keyValues) {
        const QJsonObject keyObject = keyValue.toObject();
        // toObject yields an empty object for a non-object, so isObject is what rejects such an
        // entry.
        if (!keyValue.isObject() || !keyObject.value(u"path"_s).isString() || !keyObject.value(u"values"_s).isArray())
            throw damaged(file, u"ключ без пути или списка значений"_s);
        Key key;
        // Normalising here lets a hand-edited path with extra backslashes match the same key.
        key.path = normalPath(keyObject.value(u"path"_s).toString());
        const QJsonArray entryValues = keyObject.value(u"values"_s).toArray();
        for (const QJsonValue entryValue : entryValues) {
            const QJsonObject entryObject = entryValue.toObject();
            if (!entryValue.isObject() || !entryObject.value(u"name"_s).isString()
                || !entryObject.value(u"type"_s).isString())
                throw damaged(file, u"значение без имени или типа в ключе "_s + key.path);
            Entry entry{entryObject.value(u"name"_s).toString(),
                        valueFromJson(file, entryObject.value(u"type"_s).toString(), entryObject.value(u"data"_s))};
            // Two names that fold alike: the later entry replaces the earlier.
            key.values.insert(folded(entry.name), entry);
        }
        // Two paths that fold alike: the later key replaces the whole earlier key, values
        // included.
        keys.insert(folded(key.path), key);
    }
    return keys;
}

const JsonRegistry::Keys& JsonRegistry::current(Hive hive) const
{
    // Only the hive of an open batch is read from the batch; every other hive is read from its
    // file.
    if (m_batch && m_batch->hive == hive)
        return m_batch->keys;
    return stored(hive);
}

const JsonRegistry::Keys& JsonRegistry::stored(Hive hive) const
{
    // The file is stat'ed on every call and reloaded only when its stamp differs, so changes by
    // other processes are seen. The returned reference stays valid only until that hive's next
    // reload.
    Cache& cache = hive == Hive::User ? m_user : m_machine;
    const QString file = fileOf(hive);
    const Stamp stamp = stampOf(file);
    if (!cache.loaded || !(cache.stamp == stamp)) {
        cache.keys = loadFile(file);
        cache.stamp = stamp;
        cache.loaded = true;
    }
    return cache.keys;
}

void JsonRegistry::ensureFolder() const
{
    QDir dir(m_folder);
    // An existing folder is left as it is; only a folder made here gets owner-only rights.
    if (dir.exists())
        return;
    if (!dir.mkpath(u"."_s))
        throw core::Error(core::failure::kPathFileAccessNumber,
                          u"Не удалось создать папку реестра "_s + QDir::toNativeSeparators(m_folder),
                          u"JsonRegistry"_s);
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void JsonRegistry::saveFile(Hive hive, const Keys& keys)
{
    QJsonArray keyArray;
    for (const Key& key : keys) {
        QJsonArray valueArray;
        for (const Entry& entry : key.values) {
            valueArray.append(QJsonObject{
                {u"name"_s, entry.name}, {u"type"_s, typeName(typeOf(entry.value))}, {u"data"_s, dataOf(entry.value)}});
        }
        keyArray.append(QJsonObject{{u"path"_s, key.path}, {u"values"_s, valueArray}});
    }
    const QJsonObject root{{u"format"_s, kFormatVersion}, {u"keys"_s, keyArray}};

    const QString file = fileOf(hive);
    // QSaveFile writes a temporary file and replaces the store only on commit(), so a failed save
    // leaves the previous file whole.
    QSaveFile output(file);
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // Unbuffered, so that a write the disk cuts short is seen here and not lost in a flush whose
    // failure the commit does not always heed; the rest is written again for the true cause
    // (a full disk), which a short write does not give.
    // The system's cause is taken right at the failing call: the file keeps only a text of it.
    errno = 0;
    // The chain stops at the first step that fails. The rights are narrowed to the owner before
    // any byte is written.
    const bool written = output.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                         && output.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                         && core::WholeWrite::write(output, bytes.constData(), bytes.size());
    // errno of whichever step failed, or of the last step when all succeeded; a commit replaces it
    // below.
    int cause = errno;
    if (written && m_beforeCommit)
        m_beforeCommit();
    bool committed = false;
    if (written) {
        errno = 0;
        committed = output.commit();
        cause = errno;
    }
    if (!committed) {
        // A full disk, whether seen at write or at commit, gives the disk-full error; any other
        // cause names the file with Qt's error text.
        if (core::SystemFailure::isDiskFull(cause))
            throw core::Error(core::failure::kDiskFullNumber, QString::fromUtf16(core::failure::kDiskFull),
                              u"JsonRegistry"_s);
        throw core::Error(core::failure::kPathFileAccessNumber,
                          QString::fromUtf16(core::failure::kFileWriteError) + u' ' + QDir::toNativeSeparators(file)
                              + u": "_s + output.errorString(),
                          u"JsonRegistry"_s);
    }
}

core::Error JsonRegistry::lockFailure(Hive hive, const QLockFile& lock) const
{
    const QString file = QDir::toNativeSeparators(fileOf(hive));
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return core::Error(core::failure::kPermissionDeniedNumber, u"Файл реестра занят другим процессом: "_s + file,
                           u"JsonRegistry"_s);
    case QLockFile::PermissionError:
        // The lock file is made beside the store: a folder that takes no file (read-only, or
        // without the rights) refuses every change of the store.
        return core::Error(core::failure::kPermissionDeniedNumber,
                           u"Папка реестра доступна только для чтения: "_s + QDir::toNativeSeparators(m_folder),
                           u"JsonRegistry"_s);
    // These fall through to the generic error that the lock file could not be made.
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        break;
    }
    return core::Error(core::failure::kPathFileAccessNumber,
                       u"Не удалось создать файл блокировки реестра для "_s + file, u"JsonRegistry"_s);
}

void JsonRegistry::checkWritable(Hive hive) const
{
    // Only the machine hive can be read-only; the user hive is never refused here.
    if (hive == Hive::Machine && m_machineAccess == MachineAccess::ReadOnly)
        throw core::Error(core::failure::kPermissionDeniedNumber,
                          u"Раздел реестра компьютера доступен только для чтения"_s, u"JsonRegistry"_s);
}

void JsonRegistry::modify(Hive hive, const std::function<void(Keys&)>& change)
{
    checkWritable(hive);
    ensureFolder();
    // The lock is taken before the store is re-read, so the change applies to the newest file and
    // no process writing under the same lock saves in between.
    QLockFile lock(fileOf(hive) + u".lock"_s);
    // A lock older than 30 s counts as stale and may be taken over; tryLock waits up to 30 s
    // before giving up.
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(30000))
        throw lockFailure(hive, lock);
    // A copy of the cached keys, so a change or save that throws leaves the cache as it was.
    Keys keys = stored(hive);
    change(keys);
    saveFile(hive, keys);
    Cache& cache = hive == Hive::User ? m_user : m_machine;
    cache.keys = std::move(keys);
    // The new stamp is taken after the save, so the next read does not reload the file just
    // written.
    cache.stamp = stampOf(fileOf(hive));
    cache.loaded = true;
}

std::optional<Value> JsonRegistry::read(Hive hive, const QString& keyPath, const QString& name) const
{
    const Keys& keys = current(hive);
    const auto key = keys.constFind(folded(normalPath(keyPath)));
    // A missing key and a missing value name both give nullopt.
    if (key == keys.cend())
        return std::nullopt;
    const auto entry = key->values.constFind(folded(name));
    if (entry == key->values.cend())
        return std::nullopt;
    return entry->value;
}

void JsonRegistry::apply(Keys& keys, const Change& change)
{
    const QString path = normalPath(change.keyPath);
    if (change.remove) {
        const auto key = keys.find(folded(path));
        // Removing a value leaves its key, even when empty, so keyExists still finds it.
        if (key != keys.end())
            key->values.remove(folded(change.name));
        return;
    }
    // operator[] creates the key and the value on their first write. Path and name are set only
    // then, so the first spelling stays and later writes in another case change only the value.
    Key& key = keys[folded(path)];
    if (key.path.isEmpty())
        key.path = path;
    Entry& entry = key.values[folded(change.name)];
    if (entry.name.isEmpty())
        entry.name = change.name;
    entry.value = change.value;
}

void JsonRegistry::applyOrHold(Hive hive, const Change& change)
{
    checkWritable(hive);
    // A change to the batched hive goes to the batch copy and is recorded for replay. A change to
    // any other hive is saved at once, even while a batch is open.
    if (m_batch && m_batch->hive == hive) {
        apply(m_batch->keys, change);
        m_batch->changes.append(change);
        return;
    }
    modify(hive, [&](Keys& keys) { apply(keys, change); });
}

void JsonRegistry::write(Hive hive, const QString& keyPath, const QString& name, const Value& value)
{
    applyOrHold(hive, Change{false, keyPath, name, value});
}

void JsonRegistry::removeValue(Hive hive, const QString& keyPath, const QString& name)
{
    // Nothing to remove means no lock and no write. Because read sees an open batch, a value added
    // in the same batch can be removed.
    if (!read(hive, keyPath, name))
        return;
    applyOrHold(hive, Change{true, keyPath, name, Value()});
}

void JsonRegistry::beginBatch(Hive hive)
{
    // Only one batch may be open at a time.
    if (m_batch)
        throw core::Error(core::failure::kPermissionDeniedNumber, u"Пакет записей в реестр уже открыт"_s,
                          u"JsonRegistry"_s);
    checkWritable(hive);
    // The snapshot is taken without the lock and serves only reads until commit.
    m_batch = Batch{hive, stored(hive), {}};
}

void JsonRegistry::commitBatch()
{
    if (!m_batch)
        return;
    // The batch is closed before the save, whether or not the save succeeds.
    const Batch batch = std::exchange(m_batch, std::nullopt).value();
    // A batch without changes takes no lock and writes nothing.
    if (batch.changes.isEmpty())
        return;
    // Replayed on the file as it is now, so that values another process wrote meanwhile stay.
    modify(batch.hive, [&](Keys& keys) {
        for (const Change& change : batch.changes)
            apply(keys, change);
    });
}

void JsonRegistry::discardBatch() noexcept
{
    // The held changes never reached the file, so dropping them is all a discard needs.
    m_batch.reset();
}

bool JsonRegistry::keyExists(Hive hive, const QString& keyPath) const
{
    // A key exists when it is stored or when any stored key lies below it. The empty path is the
    // root and always exists; for example, with only "A\B\C" stored, "a\b" is found through the
    // prefix "a\b\".
    const QString wanted = folded(normalPath(keyPath));
    if (wanted.isEmpty())
        return true;
    const Keys& keys = current(hive);
    if (keys.contains(wanted))
        return true;
    const QString prefix = wanted + u'\\';
    // In the ordered map every key beginning with the prefix sorts at or after it, so only the
    // first key from lowerBound needs checking.
    const auto next = keys.lowerBound(prefix);
    return next != keys.cend() && next.key().startsWith(prefix);
}

QStringList JsonRegistry::valueNames(Hive hive, const QString& keyPath) const
{
    const Keys& keys = current(hive);
    const auto key = keys.constFind(folded(normalPath(keyPath)));
    QStringList names;
    if (key != keys.cend()) {
        for (const Entry& entry : key->values)
            names.append(entry.name);
    }
    return names;
}

QStringList JsonRegistry::subKeys(Hive hive, const QString& keyPath) const
{
    // Walks the folded keys under the parent's prefix and takes, from each stored path, the
    // segment at the parent's depth. The root has depth 0 and lists first segments; a name seen
    // again, in any case, is listed once in its first spelling in map order.
    const QString parent = normalPath(keyPath);
    const QString prefix = parent.isEmpty() ? QString() : folded(parent) + u'\\';
    const int depth = segmentsOf(parent).size();
    QStringList names;
    QStringList seen;
    const Keys& keys = current(hive);
    for (auto it = keys.lowerBound(prefix); it != keys.cend() && it.key().startsWith(prefix); ++it) {
        const QString child = segmentsOf(it->path).value(depth);
        // seen holds folded names, so children that differ only in case add a single entry.
        if (!child.isEmpty() && !seen.contains(folded(child))) {
            seen.append(folded(child));
            names.append(child);
        }
    }
    return names;
}

} // namespace platform::registry
