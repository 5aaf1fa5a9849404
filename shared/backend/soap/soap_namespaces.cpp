// The namespace table every gSOAP context of the programs uses: one table for
// all services, since they share their record namespaces.
#include "soapH.h"

#include "ZAZEConnection.nsmap"
