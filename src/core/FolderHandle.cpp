#include "FolderHandle.h"

#include <utility>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace core {

FolderHandle::FolderHandle(int descriptor)
    : m_descriptor(descriptor)
{
}

FolderHandle::~FolderHandle()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

QString FolderHandle::path() const
{
    // The kernel's own name of the open folder: a lookup through it starts in that very folder.
    return isOpen() ? u"/proc/self/fd/"_s + QString::number(m_descriptor) : QString();
}

QString FolderHandle::filePath(const QString& name) const
{
    return path() + u'/' + name;
}

} // namespace core
