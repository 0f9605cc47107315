#pragma once

#include <QString>

namespace core {

// One open folder, held until the handle goes. A library that takes a path reaches a file of this
// very folder through filePath(), however the folder's name, or a name above it, is given to
// another folder meanwhile.
class FolderHandle final
{
public:
    FolderHandle() = default;
    // Takes over the descriptor.
    explicit FolderHandle(int descriptor);
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    int descriptor() const { return m_descriptor; }
    // The folder itself as a path, without a closing "/"; empty when nothing is held.
    QString path() const;
    // A name inside the folder as a path.
    QString filePath(const QString& name) const;

private:
    int m_descriptor = -1;
};

} // namespace core
