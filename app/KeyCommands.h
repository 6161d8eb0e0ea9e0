#pragma once

#include <QString>
#include <QStringList>

// The commands about the site database's key, run without a window:
//   tarvo --rekey             give the database a new random key of its own
//   tarvo --key-location      tell where its key is kept (never the key)
//   tarvo --export-key FILE   write its key into a new file of mode 0600, for a backup
//   tarvo --import-key FILE   store the key of FILE for it, as on another machine
// Messages go to standard error; no key is ever written anywhere but FILE or a key store.
namespace KeyCommands {

bool wanted(const QStringList& arguments);

// Returns the exit status: 0 done, 1 it failed, 2 the command line is wrong.
int run(const QStringList& arguments, const QString& databasePath);

} // namespace KeyCommands
