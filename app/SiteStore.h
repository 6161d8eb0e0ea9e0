#pragma once

#include "db/DataControl.h"
#include "db/Database.h"

#include <QString>

// The program's site database "Tarvo.mdb" in its folder, and the one cursor Data1 over it.
class SiteStore
{
public:
    explicit SiteStore(const QString& folder);
    SiteStore(const SiteStore&) = delete;
    SiteStore& operator=(const SiteStore&) = delete;

    QString path() const;
    // Opens the file with the connect string of the settings and puts the cursor on System.
    // Every failure throws EngineError.
    void open();
    void close() noexcept;
    // Opens the file again after it was closed, as after a compaction; the cursor starts over.
    void reopen();

    Database& db() { return m_db; }
    DataControl& data() { return m_data; }

private:
    QString m_folder;
    Database m_db;
    DataControl m_data;
};
