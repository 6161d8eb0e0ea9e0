#pragma once

// Every key of the program's system-scope settings file, in one place. The file itself is
// named by Organisation and Application.
namespace SettingsKeys {

inline constexpr const char* Organisation = "Tarvo";
inline constexpr const char* Application = "Tarvo Cobalt Monitor";

// "Admin" or "User", written by the setup command.
inline constexpr const char* InstallationType = "Installation Type";
// The database's key; the built-in value applies when it is missing or empty.
inline constexpr const char* DatabasePassword = "Database Password";
// Seconds of silence from the server after which a retrieve fails.
inline constexpr const char* HttpTimeoutSeconds = "HTTP Timeout Seconds";
// Seconds a whole retrieve may take.
inline constexpr const char* HttpDeadlineSeconds = "HTTP Deadline Seconds";
// Largest page body accepted, in bytes.
inline constexpr const char* HttpBodyLimitBytes = "HTTP Body Limit Bytes";
// How many statistics pages a check run fetches at once, 1 to 16.
inline constexpr const char* ParallelDownloads = "Parallel Downloads";
// Seconds the program waits for a dialled connection to come up.
inline constexpr const char* DialTimeoutSeconds = "Dial Timeout Seconds";

} // namespace SettingsKeys
