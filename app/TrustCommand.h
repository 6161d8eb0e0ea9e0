#pragma once

#include <QStringList>

// "tarvo --trust-certificate URL [--fingerprint FP]" and "tarvo --untrust-certificate URL":
// the certificate of one server trusted or no longer trusted, for machines without a desktop.
namespace TrustCommand {

// Whether the command line asks for either.
bool wanted(const QStringList& arguments);

// Shows the served certificate and stores its pin only when its fingerprint is the one given.
// Returns the exit status: 0 done, 1 another fingerprint is served or the settings cannot be
// written, 2 the command line is wrong or the server cannot be asked.
int run(const QStringList& arguments);

} // namespace TrustCommand
