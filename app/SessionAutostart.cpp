/*
 * Manages the user's desktop autostart entry: isEnabled reads it, enable writes it and disable
 * removes it. enable first refuses paths containing control characters. It then makes the folder
 * with owner-only permissions when missing, and refuses to overwrite anything at the entry path
 * that is not a regular file. The text goes through QSaveFile, so an older entry is replaced only
 * when commit succeeds. Every function that can fail returns a message naming the path, and the
 * empty string means success.
 */
#include "app/SessionAutostart.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace SessionAutostart {
namespace {
// An entry larger than this is nothing this program wrote.
constexpr qint64 MaxEntryBytes = 64 * 1024;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

// The folder, made for the user alone when missing; a message when it cannot be had.
QString makeFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QString();
    // A plain file or a symlink at the folder path is refused rather than removed. isSymLink also
    // catches a dangling link, which exists() reports as missing.
    if (info.exists() || info.isSymLink())
        return QStringLiteral("The autostart folder \"%1\" is not a folder.").arg(shown(path));
    if (!QDir().mkpath(path))
        return QStringLiteral("The autostart folder \"%1\" could not be made.").arg(shown(path));
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return QString();
}
} // namespace

QString entryPath()
{
    return folder() + QStringLiteral("/tarvo.desktop");
}

bool isEnabled()
{
    const QFileInfo info(entryPath());
    // Oversized files are not parsed. Only a Hidden value of exactly "true" switches the entry
    // off, so a missing key reads as enabled.
    if (!info.isFile() || info.size() > MaxEntryBytes)
        return false;
    const QSettings entry(info.filePath(), QSettings::IniFormat);
    return entry.value(QStringLiteral("Desktop Entry/Hidden")).toString() != QLatin1String("true");
}

QString execValue(const QString& programPath)
{
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._+-,:@");
    // An empty path is quoted so the Exec line still has a value. A path such as /usr/bin/tarvo
    // stays bare, while one containing a space is quoted.
    bool quote = programPath.isEmpty();
    for (const QChar c : programPath)
        quote = quote || !plain.contains(c);
    if (!quote)
        return programPath;
    // Inside double quotes ", `, $ and \ take a backslash; the key file format then doubles
    // every backslash, and a field code's % is written %%.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\") + c;
        else if (c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\\\\\");
        else if (c == QLatin1Char('%'))
            quoted += QStringLiteral("%%");
        else
            quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString enable(const QString& programPath)
{
    for (const QChar c : programPath)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("The program's path cannot be written into an autostart "
                                  "entry.");
    const QString dir = folder();
    if (const QString problem = makeFolder(dir); !problem.isEmpty())
        return problem;
    const QString path = entryPath();
    const QFileInfo existing(path);
    // A folder or other non-file at the entry path is left alone. A dangling symlink counts as a
    // non-file too, because isFile is false for it.
    if ((existing.exists() || existing.isSymLink()) && !existing.isFile())
        return QStringLiteral("The autostart entry \"%1\" is not a file; it was left as it is.")
            .arg(shown(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("The autostart entry \"%1\" could not be written: %2")
            .arg(shown(path), file.errorString());
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Tarvo Cobalt Monitor\n"
                                        "Comment=Watch the data transfer of websites on Tarvo "
                                        "server appliances\n"
                                        "Exec=%1\n"
                                        "Icon=tarvo\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execValue(programPath));
    file.write(text.toUtf8());
    if (!file.commit())
        return QStringLiteral("The autostart entry \"%1\" could not be written: %2")
            .arg(shown(path), file.errorString());
    return QString();
}

QString disable()
{
    const QString path = entryPath();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QString();
    if (info.isDir())
        return QStringLiteral("The autostart entry \"%1\" is not a file; it was left as it is.")
            .arg(shown(path));
    // unlink removes a symlink itself rather than its target. When it fails, errno supplies the
    // reason given in the message.
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        return QStringLiteral("The autostart entry \"%1\" could not be removed: %2")
            .arg(shown(path), QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

} // namespace SessionAutostart
