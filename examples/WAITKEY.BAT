rem 何かキーを押すまで待つ
@echo off
echo 続けるにはキーを押してください。
pause
echo ありがとう。
