REM
@echo off
echo This file's first line is REM alone, so its comment is empty.
