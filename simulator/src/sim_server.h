#pragma once

#include <QString>

namespace zsim {

// Serves the backend on 127.0.0.1:port until the process ends. Port 0 picks
// a free one. `onListening` receives the actual port before serving starts.
int Serve(int port, void (*onListening)(int port));

} // namespace zsim
