#!/usr/bin/env bash
# Wall time of the whole "sale" walkthrough (login, reader connection and
# set-up, amount, card, PIN, signature, host exchange, receipt with the stored
# signature, SMS receipt) against the local simulated peers, with the
# simulated reader answering at once and every fixed wait of the app scaled
# to a twentieth (POS_TIME_SCALE 0.05: time-outs keep seconds of room); and the app's peak memory (RSS).
# The card comes 6 app seconds (0.3 s) after the read starts, so that the
# walkthrough sees the card prompt it waits for; the keypad PIN as long after.
# The walkthrough's own pacing (a picture per screen, short pauses before its
# taps) stays in real time and is part of the figure.
#   bash bench/sale/walkthrough.sh [runs]     (build first: scripts/build-env.sh && pos_build)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-3}
work=$(mktemp -d)
trap 'kill ${sim_pid:-0} 2>/dev/null || true; rm -rf "$work"' EXIT
o=${POS_DEMO_PORT_OFFSET:-0}
settings="$work/pos.ini"
cat > "$settings" <<INI
[hosts]
app=127.0.0.1:$((19082+o))
picture=127.0.0.1:$((18081+o))
reconfirm=127.0.0.1:$((38081+o))
cardbin=127.0.0.1:$((19081+o))
website=localhost:$((18443+o))
tms=127.0.0.1:$((8883+o))
acquirer=127.0.0.1:$((8884+o))

[paths]
documents=$work/Documents

[tls]
caFile=$PWD/sim/certs/ca.pem

[reconfirm]
key=123456

[credentials]
backend=auto

[device]
bluetoothReader=127.0.0.1:$((18885+o))

[sim]
autoCard=stripe
autoPin=keypad
autoDelay=6
INI
export POS_SETTINGS="$settings" QT_QPA_PLATFORM=offscreen POS_TIME_SCALE=${POS_TIME_SCALE:-0.05}
./build/pos-sim --settings "$settings" > "$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 1 50); do grep -q "pos-sim ready" "$work/sim.log" && break; sleep 0.1; done
for i in $(seq 1 "$runs"); do
  rm -rf "$work/Documents" "$work/shots"
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$work/rss" ./build/pos --walkthrough sale --shots "$work/shots" > "$work/run.log" 2>&1 \
    || { cat "$work/run.log"; exit 1; }
  end=$(date +%s.%N)
  printf 'run %d: wall %.2f s, peak RSS %d MiB\n' "$i" "$(echo "$end - $start" | bc)" $(( $(cat "$work/rss") / 1024 ))
done
