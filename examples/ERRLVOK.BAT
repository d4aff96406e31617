rem エラーレベルの判定 (正しい順: 大きい方から)
@echo off
choice /c:abc どれにしますか
if errorlevel 3 goto third
if errorlevel 2 goto second
if errorlevel 1 goto first
goto end
:third
echo C を選びました。
goto end
:second
echo B を選びました。
goto end
:first
echo A を選びました。
:end
