rem バックアップを取る
@echo off
echo A:\DATA を B:\BACKUP へ複写します。
if not exist b:\backup\nul md b:\backup
xcopy a:\data\*.* b:\backup /s /e
echo 終わりました。
