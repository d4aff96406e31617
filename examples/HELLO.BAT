rem Say hello and show the DOS version
@echo off
echo Hello from the batch selector!
ver
