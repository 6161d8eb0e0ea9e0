#pragma once

// Every key of the program's settings files, in one place: the system-scope file unless a
// key says otherwise. Both files are named by Organisation and Application.
namespace SettingsKeys {

inline constexpr const char* Organisation = "Tarvo";
inline constexpr const char* Application = "Tarvo Cobalt Monitor";

// "Admin" or "User", written by the setup command.
inline constexpr const char* InstallationType = "Installation Type";
// The database's key; the built-in value applies only when it is missing.
inline constexpr const char* DatabasePassword = "Database Password";
// Seconds of silence from the server after which a retrieve fails.
inline constexpr const char* HttpTimeoutSeconds = "HTTP Timeout Seconds";
// Seconds a whole retrieve may take.
inline constexpr const char* HttpDeadlineSeconds = "HTTP Deadline Seconds";
// The site database file by its full path, instead of the program's or the user's data folder.
inline constexpr const char* DatabasePath = "Database Path";
// Largest page body accepted, in bytes.
inline constexpr const char* HttpBodyLimitBytes = "HTTP Body Limit Bytes";
// How many statistics pages a check run fetches at once, 1 to 16.
inline constexpr const char* ParallelDownloads = "Parallel Downloads";
// Seconds the program waits for a dialled connection to come up.
inline constexpr const char* DialTimeoutSeconds = "Dial Timeout Seconds";
// Where the figures of the last check run are written for Prometheus's node_exporter, by its
// full path; empty or missing for nowhere.
inline constexpr const char* MetricsFile = "Metrics File";

// A PEM file of further certification authorities that https connections trust.
inline constexpr const char* CaCertificates = "CA Certificates";

// Group of the monthly transfer limits: key the site name, value a byte text like "10 GB".
inline constexpr const char* LimitsGroup = "Limits";

// In the user's settings file: the transfer limit alerts given this month.
inline constexpr const char* LimitAlerts = "Limit Alerts";
// In the user's settings file: key host:port, value the SHA-256 fingerprint of the one
// certificate trusted there.
inline constexpr const char* TrustedCertificatesGroup = "Trusted Certificates";

// In the user's settings file: where the main window was left. The place and size of its
// client area, whether it was maximised, and the site list's column widths in pixels.
inline constexpr const char* MainWindowGroup = "Main Window";
inline constexpr const char* MainWindowLeft = "Left";
inline constexpr const char* MainWindowTop = "Top";
inline constexpr const char* MainWindowWidth = "Width";
inline constexpr const char* MainWindowHeight = "Height";
inline constexpr const char* MainWindowMaximized = "Maximized";
inline constexpr const char* MainWindowColumnWidths = "Column Widths";

} // namespace SettingsKeys
