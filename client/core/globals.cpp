/*
 * Defines the two process-wide switches declared in the header, both off.
 */
#include "core/globals.h"

bool bDebugMode = false;
bool bSoapAttachment = false;
