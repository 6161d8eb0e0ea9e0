#pragma once

#include <QString>

// An advisory lock on the database file, beside the engine's own locks: the program holds it
// shared while its connection is open, and compaction and repair hold it alone, so that
// neither replaces a file that another running copy of the program still uses.
class FileLock
{
public:
    enum Mode
    {
        Shared,
        Exclusive
    };
    // Throws EngineError when another process holds a lock that conflicts.
    FileLock(const QString& path, Mode mode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};
