#pragma once

#include <QString>
#include <QStringList>

// "tarvo --import-sites FILE [--dry-run]" and "tarvo --export-sites FILE [--with-passwords]":
// the site list read from or written to CSV without a window or a display, beside a running
// window if need be.
namespace SitesCommand {

// Whether the command line asks for either.
bool wanted(const QStringList& arguments);
bool importWanted(const QStringList& arguments);

// Exit statuses of the import: 0 every row added, 1 some skipped, CannotImport when nothing
// could be read or stored (the command line included). The export: 0 done, 1 failed, 2 a wrong
// command line.
constexpr int CannotImport = 2;

int run(const QStringList& arguments, const QString& databasePath);

} // namespace SitesCommand
