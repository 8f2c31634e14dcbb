#!/usr/bin/env python3
"""Start, memory and close of the game in a real window, beside a bare SDL
program (bare_window_loop) measured in the same run.

Runs its own X server (Xvfb) with a window manager (openbox) and, for each
screen, starts the game full screen, waits until the screen is up, asks the
window to close as a player would (Alt+F4 through the window manager), and
takes: the time from the start to the first picture presented (the game's
"renderer" trace line, the bare program's "first-frame"), the time from the
close request to the end of the process, and the process's peak memory.
Two screens end otherwise: on "title-away" the window is minimised first and
then closed by a close signal (SIGTERM, as the task bar's close would be
taken), on "title-quit" Return chooses the title menu's Quit (its time is the
cursor's flight and the fade out).
The close request is sent by xdotool, whose own start is part of every close
time, the bare program's too. Sound goes to SDL's dummy driver unless
SDL_AUDIODRIVER says otherwise.

Needs the Debian packages xvfb, openbox and xdotool (not part of the test
command). Usage:
  window_start_close.py BUILD [--rounds N] [--size WxH] [--screens a,b,...]
BUILD is a build folder with the game, its data and bare_window_loop (a
release build with -DVATT_BENCH=ON)."""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import tempfile
import threading
import time

TITLE = ['wait 5', 'key Return', 'wait-for menu title', 'wait 20']


def downs(n):
    return ['key Down', 'wait 2'] * n


# name: (settings lines, script lines or None, the trace line that says the
# screen is up)
SCREENS = {
    'logo': ('', None, 'logo'),
    'title': ('', TITLE + ['wait 10'], 'menu title'),
    'stage': ('', TITLE + ['key Return', 'wait-for stage-start 1', 'wait 120'], 'stage-start 1'),
    'pause': ('', TITLE + ['key Return', 'wait-for stage-start 1', 'wait 120', 'key Escape'], 'menu pause'),
    'settings': ('', TITLE + downs(5) + ['key Return'], 'menu settings'),
    'records': ('', TITLE + downs(3) + ['key Return'], 'stage-info-page'),
    'chooser': ('', TITLE + downs(2) + ['key Return'], 'menu stage-select'),
    'ending': ('Clear=1\n', TITLE + downs(6) + ['key Return', 'wait-for ending', 'wait 200'], 'ending'),
    'stage-midi': ('BGMMode=0\nsasamimode=0\n', TITLE + ['key Return', 'wait-for stage-start 1', 'wait 120'],
                   'stage-start 1'),
    'title-away': ('', TITLE + ['wait 10'], 'menu title'),
    'title-quit': ('', TITLE + ['key Up', 'wait 2', 'key Up', 'wait 2'], 'menu title'),
}
# How each screen is asked to end, when not by Alt+F4.
ENDINGS = {'title-away': 'away', 'title-quit': 'quit'}


def run(cmd, env, marker, settle, ending='close'):
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    first = [None]
    up = threading.Event()

    def read():
        for line in proc.stdout:
            if first[0] is None and line.startswith(('renderer', 'first-frame')):
                first[0] = time.monotonic() - start
            if line.startswith(marker):
                up.set()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    if not up.wait(60):
        proc.kill()
        proc.wait()
        raise SystemExit('%s: no "%s" within a minute' % (cmd[0], marker))
    time.sleep(settle)
    windows = subprocess.run(['xdotool', 'search', '--sync', '--onlyvisible', '--pid', str(proc.pid)], env=env,
                             capture_output=True, text=True).stdout.split()
    subprocess.run(['xdotool', 'windowactivate', '--sync', windows[-1]], env=env)
    time.sleep(0.3)
    if ending == 'away':
        subprocess.run(['xdotool', 'windowminimize', '--sync', windows[-1]], env=env)
        time.sleep(0.3)
    asked = time.monotonic()
    if ending == 'away':
        proc.send_signal(signal.SIGTERM)
    else:
        subprocess.run(['xdotool', 'key', '--clearmodifiers', 'Return' if ending == 'quit' else 'alt+F4'], env=env)
    # A game that does not end is killed after 10 s (and its close counts
    # as 10 s).
    killer = threading.Timer(10, proc.kill)
    killer.start()
    _, _, usage = os.wait4(proc.pid, 0)
    ended = time.monotonic()
    killer.cancel()
    reader.join(1)
    return first[0], ended - asked, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build')
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--size', default='1366x768')
    parser.add_argument('--screens', default=','.join(SCREENS))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    game = os.path.join(build, 'vatterbine')
    bare = os.path.join(build, 'tests', 'bench', 'bare_window_loop')
    work = tempfile.mkdtemp(prefix='vatt-window-bench-')
    display = ':%d' % (90 + os.getpid() % 900)
    server = subprocess.Popen(['Xvfb', display, '-screen', '0', args.size + 'x24', '-nolisten', 'tcp'],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=display, HOME=work, XDG_CONFIG_HOME=work, XDG_DATA_HOME=work)
    env.setdefault('SDL_AUDIODRIVER', 'dummy')
    time.sleep(1)
    manager = subprocess.Popen(['openbox'], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    results = {}
    try:
        for _ in range(args.rounds):
            results.setdefault('bare SDL loop', []).append(run([bare, '--fullscreen'], env, 'first-frame', 1.0))
            for name in args.screens.split(','):
                extra, script, marker = SCREENS[name]
                folder = os.path.join(work, name)
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(folder)
                with open(os.path.join(folder, 'settings.ini'), 'w') as f:
                    # No tips before the stage: they wait for a key, and the
                    # pause menu is opened from play.
                    f.write('[System]\nSaveDir=%s\nLanguage=en\n%s[Play]\nTips=0\n' % (folder, extra))
                cmd = [game, '--data', os.path.join(build, 'data'), '--config',
                       os.path.join(folder, 'settings.ini'), '--trace']
                if script:
                    with open(os.path.join(folder, 'run.script'), 'w') as f:
                        f.write('\n'.join(script + ['wait 1000000']) + '\n')
                    cmd += ['--script', os.path.join(folder, 'run.script')]
                results.setdefault(name, []).append(
                    run(cmd, env, marker, 0.3 if name == 'logo' else 1.5, ENDINGS.get(name, 'close')))
    finally:
        manager.terminate()
        manager.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)
    bare_close = statistics.median(r[1] for r in results['bare SDL loop'])
    print('%d rounds, medians; %s; close includes the start of xdotool' % (args.rounds, args.size))
    print('%-14s %14s %14s %14s %14s' % ('program', 'first frame ms', 'close->exit ms', 'x bare close', 'peak MiB'))
    for name, runs in results.items():
        firsts = [r[0] for r in runs if r[0] is not None]
        close = statistics.median(r[1] for r in runs)
        print('%-14s %14.0f %14.0f %14.2f %14.1f' % (name, 1000 * statistics.median(firsts) if firsts else -1,
                                                     1000 * close, close / bare_close, max(r[2] for r in runs)))


if __name__ == '__main__':
    main()
