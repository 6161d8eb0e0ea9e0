/*
 * Finds the site database file and can make a new one. resolve holds the whole choice: a set
 * setting wins alone, then a file already beside the program, then the user's data folder. It
 * records every place looked at, and puts any trouble with the place into problem() instead of
 * throwing, so callers must check it. find only gathers the live inputs for resolve. createNew
 * makes the missing folders before the file is made.
 */
#include "db/DatabaseLocation.h"

#include "base/SettingsKeys.h"
#include "db/AppSettings.h"
#include "db/EngineError.h"
#include "db/SiteDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {
// Settings come from outside: a path longer than any file system allows is no path.
constexpr qsizetype MaxSettingLength = 4096;

// Only for messages: at most 200 characters are kept and an ellipsis is added, so a 300-character
// setting shows its first 200. The path itself is kept whole.
QString shortened(const QString& text)
{
    return text.size() > 200 ? text.left(200) + QChar(0x2026) : text;
}

// Makes every missing folder of path with mode 0700; existing folders keep their mode.
void makeFolders(const QString& folder)
{
    const QFileInfo info(folder);
    // The recursion climbs to the first folder that exists, then makes each one below it on the
    // way back down.
    if (info.isDir())
        return;
    // Without this check, mkdir would fail with EEXIST on a file of that name, and that would pass
    // as success.
    if (info.exists())
        throw EngineError(EngineErrors::FileStep,
                          QStringLiteral("Cannot make the folder '%1': a file of that name is in "
                                         "the way")
                              .arg(QDir::toNativeSeparators(folder)));
    makeFolders(info.absolutePath());
    // EEXIST is accepted so that a folder made meanwhile by another process counts as made.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        throw EngineError(EngineErrors::FileStep,
                          QStringLiteral("Cannot make the folder '%1': %2")
                              .arg(QDir::toNativeSeparators(folder),
                                   QString::fromLocal8Bit(std::strerror(errno))));
}
} // namespace

DatabaseLocation DatabaseLocation::find(const QString& programFolder)
{
    const QString setting =
        AppSettings::value(QLatin1String(SettingsKeys::DatabasePath), QString()).toString();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Whether the program folder is writable is judged here on the live file system; resolve takes
    // it as a plain argument so that it can be given any value.
    return resolve(programFolder, setting, data, QFileInfo(programFolder).isWritable());
}

DatabaseLocation DatabaseLocation::resolve(const QString& programFolder, const QString& settingPath,
                                           const QString& dataFolder, bool programFolderWritable)
{
    DatabaseLocation loc;
    // A set setting is the only place used; the program and data folders are not looked at, even
    // when the setting turns out unusable.
    if (!settingPath.isEmpty()) {
        loc.m_source = Source::Setting;
        loc.m_path = QDir::cleanPath(settingPath);
        loc.m_looked << loc.m_path;
        const QString shown = QDir::toNativeSeparators(shortened(settingPath));
        const QFileInfo info(loc.m_path);
        // The checks run in order, and the first that holds becomes the problem; the path is
        // returned all the same. For example, "Tarvo.mdb" alone fails at isAbsolute.
        if (settingPath.size() > MaxSettingLength || settingPath.contains(QChar(0)))
            loc.m_problem = QStringLiteral("The setting \"%1\" is no usable path: \"%2\".")
                                .arg(QLatin1String(SettingsKeys::DatabasePath), shown);
        else if (!info.isAbsolute())
            loc.m_problem =
                QStringLiteral("The setting \"%1\" must name a file by its full path, not \"%2\".")
                    .arg(QLatin1String(SettingsKeys::DatabasePath), shown);
        else if (info.isDir())
            loc.m_problem = QStringLiteral("The setting \"%1\" names the folder \"%2\"; it must "
                                           "name the database file.")
                                .arg(QLatin1String(SettingsKeys::DatabasePath), shown);
        else if (!QFileInfo(info.absolutePath()).isDir())
            loc.m_problem = QStringLiteral("The folder \"%1\" of the setting \"%2\" does not "
                                           "exist.")
                                .arg(QDir::toNativeSeparators(shortened(info.absolutePath())),
                                     QLatin1String(SettingsKeys::DatabasePath));
        return loc;
    }
    const QString beside = QDir(programFolder).absoluteFilePath(QLatin1String(FileName));
    // A folder that cannot be written is still searched for an existing file, but it is left out
    // of the places looked at.
    if (programFolderWritable)
        loc.m_looked << beside;
    if (QFileInfo::exists(beside)) {
        loc.m_source = Source::ProgramFolder;
        loc.m_path = beside;
        return loc;
    }
    loc.m_source = Source::DataFolder;
    // With an empty dataFolder, QDir names the current folder, so the path is still filled in, and
    // the problem is set as well.
    loc.m_path = QDir(dataFolder).absoluteFilePath(QLatin1String(FileName));
    loc.m_looked << loc.m_path;
    if (dataFolder.isEmpty())
        loc.m_problem = QStringLiteral("This desktop names no data folder for the user.");
    return loc;
}

bool DatabaseLocation::exists() const
{
    // A dangling link or a file that cannot be read still counts: it is never replaced.
    return QFileInfo(m_path).isSymLink() || QFileInfo::exists(m_path);
}

void DatabaseLocation::createNew(const QString& path, const QString& password)
{
    // The parent folder must be made first, so that the file has somewhere to go.
    makeFolders(QFileInfo(path).absolutePath());
    SiteDatabase::createNewDatabase(path, password);
}
