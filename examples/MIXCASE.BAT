Rem Mixed-case Rem still counts as a comment
@echo off
echo Rem, REM and rem are all the same to the selector.
