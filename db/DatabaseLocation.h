#pragma once

#include <QString>
#include <QStringList>

// Where the site database file lives. In order: the file named by the setting "Database Path";
// a "Tarvo.mdb" beside the program (a build folder, a portable copy); "Tarvo.mdb" in the
// user's data folder. An installed program cannot write beside itself, hence the data folder.
class DatabaseLocation
{
public:
    enum class Source
    {
        Setting,
        ProgramFolder,
        DataFolder
    };

    static constexpr const char* FileName = "Tarvo.mdb";

    // Looks with the current settings and environment.
    static DatabaseLocation find(const QString& programFolder);
    // Looks with the given values; settingPath empty means the setting is not set. A program
    // folder the user cannot write to (an installed program) is used only for a database that
    // is already there, and is not named as a place to put one.
    static DatabaseLocation resolve(const QString& programFolder, const QString& settingPath,
                                    const QString& dataFolder, bool programFolderWritable = true);

    QString path() const { return m_path; }
    Source source() const { return m_source; }
    bool exists() const;
    // What makes the place unusable (a setting naming a folder or a missing folder), or empty.
    QString problem() const { return m_problem; }
    // The places looked at, in order, for telling the user where no database was found: the
    // program's folder only where the user could put a database.
    QStringList placesLooked() const { return m_looked; }

    // Makes a new, empty site database at path: missing folders are made readable by the user
    // only (0700), the file is created 0600. An existing file is never touched. Throws
    // EngineError naming the path on failure.
    static void createNew(const QString& path, const QString& password);

private:
    QString m_path;
    Source m_source = Source::DataFolder;
    QString m_problem;
    QStringList m_looked;
};
