remarks on a first line that merely starts with rem
@echo off
echo The selector takes any line that begins with "rem" as a rem line,
echo so this file's comment starts at "arks".
