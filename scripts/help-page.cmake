# Makes the program's help page from the README: cmark turns the Markdown
# into HTML, the pictures (which live in the source tree only) are left out,
# and a page head with the title and character set goes around it.
#   cmake -DCMARK=<cmark> -DREADME=<README.md> -DOUT=<Harrowdex.html> -P help-page.cmake
execute_process(COMMAND ${CMARK} --to html ${README} OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark failed on ${README}")
endif()
string(REGEX REPLACE "<img[^>]*>" "" body "${body}")
set(page "<!DOCTYPE html>
<html lang=\"ja\">
<head>
<meta charset=\"utf-8\">
<title>Harrowdex ヘルプ</title>
<style>
body { font-family: 'Noto Sans CJK JP', sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em; line-height: 1.6; }
code, pre { font-family: 'Noto Sans Mono CJK JP', monospace; background: #f4f4f4; }
pre { padding: 0.5em; overflow-x: auto; }
table { border-collapse: collapse; }
td, th { border: 1px solid #ccc; padding: 0.2em 0.5em; }
</style>
</head>
<body>
${body}</body>
</html>
")
file(WRITE ${OUT}.tmp "${page}")
file(RENAME ${OUT}.tmp ${OUT})
