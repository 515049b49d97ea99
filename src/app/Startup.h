#pragma once

// Starts the program: running marker, splash, main window, data module, connection, event loop;
// then releases the data module before the main window. Returns the process exit code.
int RunPresenzo(int argc, char** argv);
