
@echo off
echo The first line of this file is empty, so its comment is empty too.
