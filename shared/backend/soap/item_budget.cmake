# Run after soapcpp2: makes gSOAP's item limit a budget for the whole
# message rather than a bound on each array.
#
# Reading an array whose size the answer declares (SOAP-ENC:arrayType=
# "...[n]"), the generated reader checks n against soap->maxoccurs, then
# allocates and clears n items before it reads one. Checked per array, a
# few kilobytes of answer declaring many large arrays (multi-reference
# elements need no reference to be read) cost gigabytes. Each such read now
# takes its n from soap->maxoccurs, which InstallItemBudget() resets at the
# start of every message: all the arrays of one message together hold at
# most kMaxItems items.
#   cmake -DSOAPC=<soapC.cpp> -P item_budget.cmake
file(READ "${SOAPC}" text)
set(checked "if ((size_t)a->__size > soap->maxoccurs)\n\t\t\t{\tsoap->error = SOAP_OCCURS;\n\t\t\t\treturn NULL;\n\t\t\t}\n")
set(taken "${checked}\t\t\tsoap->maxoccurs -= (size_t)a->__size;\n")
string(FIND "${text}" "${taken}" done)
if(NOT done EQUAL -1)
  return()
endif()
string(LENGTH "${text}" before)
string(REPLACE "${checked}" "${taken}" text "${text}")
string(LENGTH "${text}" after)
if(after EQUAL before)
  message(FATAL_ERROR "item_budget: no sized array reader found in ${SOAPC}; "
                      "the generated code changed, adapt the pattern")
endif()
file(WRITE "${SOAPC}" "${text}")
