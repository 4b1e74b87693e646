# Writes strobilo-batch's manual page from the tool's own help texts:
#   cmake -DBATCH=path/to/strobilo-batch -DVERSION=x.y -DOUTPUT=file.1 -P BatchManPage.cmake
# Every command the tool's --help lists gets a section with its --help.

function(help_of out)
  execute_process(COMMAND ${BATCH} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strobilo-batch ${ARGN} --help failed: ${status}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text as roff shows it literally: backslashes doubled, and no line read as
# a request by a leading dot or apostrophe.
function(as_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

help_of(tool_help)
string(REGEX MATCH "Commands:\n(( +[a-z]+ [^\n]*\n)+)" _ "${tool_help}")
string(REPLACE "\n" ";" command_lines "${CMAKE_MATCH_1}")
set(commands)
foreach(entry ${command_lines})
  if(entry MATCHES "^  ([a-z]+) ")
    list(APPEND commands ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT commands)
  message(FATAL_ERROR "no commands found in strobilo-batch --help")
endif()

as_roff(tool_text "${tool_help}")
set(page ".TH STROBILO-BATCH 1 \"\" \"strobilo-batch ${VERSION}\" \"User Commands\"
.SH NAME
strobilo-batch \\- strip images, image series and stroboscopic pictures from films, without a window
.SH SYNOPSIS
.B strobilo-batch
.I COMMAND
[\\fIoptions\\fR] \\fIARGUMENTS\\fR
.SH DESCRIPTION
.nf
${tool_text}.fi
")
foreach(command ${commands})
  help_of(command_help ${command})
  as_roff(command_text "${command_help}")
  string(TOUPPER "${command}" title)
  string(APPEND page ".SH COMMAND ${title}\n.nf\n${command_text}.fi\n")
endforeach()
string(APPEND page ".SH SEE ALSO\n.BR strobilo (1)\n")
file(WRITE ${OUTPUT} "${page}")
