#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <sys/types.h>

namespace core {

// What stands at a name inside a folder, looked at without opening it and without following a
// link, and what a writer may do with it. One policy for every writer of the program: nothing and
// a link give way (the link itself is replaced, never what it leads to); a plain file is replaced,
// keeping its permissions, when this process may write it; a folder, a FIFO, a socket or a device
// is never opened nor replaced (a writer refuses the name, saying what stands there; the unpacking
// takes the next free name).
class StandingName final
{
public:
    enum class Kind
    {
        Nothing,
        Link,
        File,
        NotAFile, // a folder, a FIFO, a socket or a device: its mode says which
        Unknown,  // the look itself failed: error says why
    };

    static StandingName at(int folder, const QByteArray& name);

    Kind kind() const { return m_kind; }
    bool givesWay() const { return m_kind == Kind::Nothing || m_kind == Kind::Link || m_kind == Kind::File; }
    // The whole st_mode of what stands there (0 for nothing).
    unsigned mode() const { return m_mode; }
    unsigned permissions() const { return m_mode & 07777U; }
    int error() const { return m_error; }
    dev_t device() const { return m_device; }
    ino_t inode() const { return m_inode; }
    qint64 modified() const { return m_modified; }

private:
    Kind m_kind = Kind::Nothing;
    unsigned m_mode = 0;
    int m_error = 0;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    qint64 m_modified = 0;
};

} // namespace core
