#pragma once

// Process-wide switches, set once from the ini file when the main window is
// created.
extern bool bDebugMode;      // Options/Debug: log and admin tabs, traces, debug endpoint
extern bool bSoapAttachment; // Options/SoapAttachment: totals as a SOAP attachment

// Application title, the first word of every message box title.
inline constexpr const char* kApplicationTitle = "Tarvelinaro";
