/*
 * Two process-wide flags, both off by default.
 */
#include "u_globals.h"

bool bDebugMode = false;
bool bSoapAttachment = false;
