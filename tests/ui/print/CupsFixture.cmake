# The print tests go through real CUPS schedulers of their own, started and
# stopped by CTest fixtures and reached only through their own sockets, so a
# system scheduler is never touched:
#   CupsPdfPrinter - a server whose default queue is a cups-pdf printer;
#   CupsNoPrinter  - a server without any queue.
# Their folders live under /tmp (short socket paths, reachable by the lp user
# that runs the filters), named after the build folder.
string(MD5 build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${build_hash}" 0 12 build_hash)
set(cups_pdf_server /tmp/strobilo-cups-${build_hash}-pdf)
set(cups_empty_server /tmp/strobilo-cups-${build_hash}-empty)
set(cups_server_script ${CMAKE_CURRENT_LIST_DIR}/cups_test_server.sh)

add_test(NAME ui.print.cups_pdf_server.start COMMAND ${cups_server_script} start ${cups_pdf_server} pdf)
add_test(NAME ui.print.cups_pdf_server.stop COMMAND ${cups_server_script} stop ${cups_pdf_server})
add_test(NAME ui.print.cups_empty_server.start COMMAND ${cups_server_script} start ${cups_empty_server})
add_test(NAME ui.print.cups_empty_server.stop COMMAND ${cups_server_script} stop ${cups_empty_server})
set_tests_properties(ui.print.cups_pdf_server.start PROPERTIES FIXTURES_SETUP CupsPdfPrinter)
set_tests_properties(ui.print.cups_pdf_server.stop PROPERTIES FIXTURES_CLEANUP CupsPdfPrinter)
set_tests_properties(ui.print.cups_empty_server.start PROPERTIES FIXTURES_SETUP CupsNoPrinter)
set_tests_properties(ui.print.cups_empty_server.stop PROPERTIES FIXTURES_CLEANUP CupsNoPrinter)

# Points a test at one of the servers. Its client settings come from the
# server's folder too, so no lpoptions file or PRINTER variable of this
# machine chooses another default printer.
function(strobilo_use_cups_server test server fixture)
  set_tests_properties(${test} PROPERTIES
    FIXTURES_REQUIRED ${fixture}
    RESOURCE_LOCK ${fixture}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CUPS_SERVER=${server}/cupsd.sock;CUPS_SERVERROOT=${server}/client;HOME=${server}/client;STROBILO_CUPS_PDF_DIR=${server}/pdf"
    ENVIRONMENT_MODIFICATION "PRINTER=unset:;LPDEST=unset:")
endfunction()

strobilo_use_cups_server(ui.window_printer_test ${cups_pdf_server} CupsPdfPrinter)
strobilo_use_cups_server(ui.no_default_printer_test ${cups_empty_server} CupsNoPrinter)
strobilo_use_cups_server(ui.result_paper_test ${cups_pdf_server} CupsPdfPrinter)

add_test(NAME ui.no_default_printer_test.without_server COMMAND no_default_printer_test)
set_tests_properties(ui.no_default_printer_test.without_server PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CUPS_SERVER=/nonexistent/strobilo-cupsd.sock;CUPS_SERVERROOT=/nonexistent"
  ENVIRONMENT_MODIFICATION "PRINTER=unset:;LPDEST=unset:"
  TIMEOUT 120)

if(TEST ui.drucken_test)
  strobilo_use_cups_server(ui.drucken_test ${cups_pdf_server} CupsPdfPrinter)
endif()
