#pragma once

#include "base/Failure.h"
#include "net/PageSource.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

class QTemporaryFile;

// A failure to write, read or remove the temporary page file.
class PageFileError : public Failure
{
public:
    using Failure::Failure;
};

// The temporary page file "trvcst-PID.tmp" in the program's temporary folder, written once per
// checked site and read back by the page reader.
class PageFile
{
public:
    // "trvcst-PID.tmp": the temporary folder is the user's, shared by every program of the user
    // running at the same time (two windows, a window and a check from a timer), so each names
    // its page after its process.
    static QString processFileName();

    // Removes from the folder (ending with a separator) the page files that processes no
    // longer running left behind when they were killed: only names of this program's page
    // files and their half-written copies, only in that folder. Returns how many went.
    static int removeStale(const QString& folder);

    // tempDir ends with a path separator. Parallel downloads give each slot a file name of its
    // own.
    explicit PageFile(const QString& tempDir, const QString& fileName = processFileName());
    QString path() const { return m_path; }
    // The folder, with its closing separator.
    QString folder() const { return m_folder; }

    // The file's bytes for a page: every LF becomes CR LF, the text is 8-bit (ISO-8859-1,
    // characters beyond it become '?'), and one CR LF follows.
    static QByteArray encode(const QString& pageText);

    // Replaces the file with the encoded page. A new file is written beside it and renamed
    // over the name, so a link planted at the name is replaced, never written through.
    void write(const QString& pageText) const;
    // The file's bytes; a link at the name is not followed.
    QByteArray read() const;
    // Removes the file; a missing file is no failure.
    void remove() const;

private:
    QString m_folder;
    QString m_path;
};

// A page written to its page file piece by piece as it arrives, encoded as PageFile::write
// does, so that a large page is never held whole. The new file is made beside the name and
// renamed over it by commit(); without commit() nothing is left behind.
class PageFileWriter
{
public:
    // Throws PageFileError when the file cannot be made.
    explicit PageFileWriter(const PageFile& file);
    ~PageFileWriter();
    PageFileWriter(const PageFileWriter&) = delete;
    PageFileWriter& operator=(const PageFileWriter&) = delete;

    // Each throws PageFileError when the file cannot be written.
    void append(const QString& piece);
    void commit();

private:
    QString m_path;
    std::unique_ptr<QTemporaryFile> m_file;
};

// Fetches the request's page from the source straight into the page file, piece by piece as
// it arrives. Throws the source's Failure, or PageFileError when the file cannot be written.
void fetchToPageFile(PageSource& source, const PageSource::Request& request,
                     PageSource::Events events, const PageFile& file);
