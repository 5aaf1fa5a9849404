#pragma once

#include <QString>

// Writes the seeds of fuzz_webfleet, fuzz_soap, fuzz_language, fuzz_csv,
// fuzz_ini and fuzz_rtf under `root` (one folder per target); false when a
// file could not be written.
bool WriteTextSeeds(const QString& root);
// Writes the seeds of fuzz_gateway into `dir` (seed_gateway.cpp).
bool WriteGatewaySeeds(const QString& dir);
