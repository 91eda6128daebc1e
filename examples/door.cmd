@echo off
rem Start a door from a WWIV 5 board on Windows, with the drop file it wants.
rem
rem Set it up as the chain's command (wwivconfig, Chains) with two arguments: the node number
rem and that node's temporary directory, with the parameter codes your board's chain settings
rem list for them, for example:   C:\WWIV\DOORS\LORD.CMD NODE "C:\WWIV\E\NODE\TEMP"
setlocal
set NODE=%~1
set TEMPDIR=%~2
set DOORDIR=C:\DOORS\LORD
rem A line per run in a log of the account that runs the door, in a folder of its own.
if "%CHAINCONV_LOG_DIR%"=="" set CHAINCONV_LOG_DIR=%LOCALAPPDATA%\chainconv
if not exist "%CHAINCONV_LOG_DIR%" mkdir "%CHAINCONV_LOG_DIR%"
if "%NODE%"=="" goto usage
if "%TEMPDIR%"=="" goto usage

rem One drop file per run; stop when chainconv could not write it, so the door never starts
rem with the previous caller's data.
chainconv.exe "/I%TEMPDIR%" "/O%DOORDIR%" /D /N%NODE% "--log=%CHAINCONV_LOG_DIR%\doors.log"
set RC=%ERRORLEVEL%
if not "%RC%"=="0" goto failed

cd /d "%DOORDIR%"
call START.BAT %NODE%
goto end

:failed
echo chainconv failed (exit %RC%): door not started
exit /b 1

:usage
echo usage: %~nx0 NODE TEMPDIR
exit /b 2

:end
endlocal
