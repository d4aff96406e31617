:start
@echo off
echo A label line: the comment is a blank and the label name.
goto end
:end
