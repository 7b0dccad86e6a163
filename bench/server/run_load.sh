#!/usr/bin/env bash
# Bounded load on cadenza-board over loopback, on both stores, and redis-benchmark's ZADD and
# ZREVRANGE on the same machine for comparison. Every run has a request count and a time limit
# and stops by itself; everything it starts is stopped on exit.
#   bash bench/server/run_load.sh
# Settings (environment): PLAYERS (1000000), SMALL (1000), REQUESTS (1000000), WRITES (200000,
# the writes-only runs), SECONDS_LIMIT (60),
# CONNECTIONS (64), SERVER_CPUS (0-3: the server's cores), LOAD_CPUS (4-7), BUILD (build/release).
set -euo pipefail
cd "$(dirname "$0")/../.."
players=${PLAYERS:-1000000}
small=${SMALL:-1000}
requests=${REQUESTS:-1000000}
limit=${SECONDS_LIMIT:-60}
conns=${CONNECTIONS:-64}
server_cpus=${SERVER_CPUS:-0-3}
load_cpus=${LOAD_CPUS:-4-7}
build=${BUILD:-build/release}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target cadenza-board board_load >/dev/null
board="$build/server/cadenza-board"
load="$build/bench/server/board_load"
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Starts the server on a store; sets $port once it listens.
start_server() {
  local store=$1 log=$2
  taskset -c "$server_cpus" "$board" --store "$store" --listen 127.0.0.1:0 --threads 4 --log-level warn \
    --address-rate 0 --redis-workers 4 >"$log.out" 2>"$log" &
  pids+=($!)
  for _ in $(seq 600); do
    port=$(sed -n 's/^cadenza-board listening on .*:\([0-9]*\)$/\1/p' "$log.out")
    [[ -n $port ]] && return 0
    sleep 0.1
  done
  echo "server did not start: $(cat "$log")" >&2
  return 1
}

stop_server() {
  kill -TERM "${pids[-1]}"
  wait "${pids[-1]}" || true
  unset 'pids[-1]'
}

run_load() {  # label, write percent, run id[, request count[, connections]]
  local out
  out=$(taskset -c "$load_cpus" "$load" run --port "$port" --connections "${5:-$conns}" --requests "${4:-$requests}" \
    --seconds "$limit" --write-percent "$2" --threads 4 --run-id "$3")
  echo "$1 $out"
}
writes=${WRITES:-200000}

"$load" seed "$tmp/seed-big.bytes" --players "$players"
"$load" seed "$tmp/seed-small.bytes" --players "$small"

echo "== sqlite"
for size in big small; do
  db="$tmp/board-$size.db"
  /usr/bin/time -f "import $size: %e s" "$board" --store "sqlite:$db" --log-level warn import "$tmp/seed-$size.bytes"
  start_server "sqlite:$db" "$tmp/sqlite-$size.log"
  run_load "sqlite players=$size reads-only" 0 "ro-$size"
  if [[ $size == big ]]; then
    run_load "sqlite players=$size mixed-90/10" 10 "mix-$size"
    run_load "sqlite players=$size writes-only" 100 "w-$size" "$writes"
    run_load "sqlite players=$size writes-only connections=256" 100 "w256-$size" "$writes" 256
  fi
  stop_server
done

echo "== redis"
rport=$(free_port)
redis-server --port "$rport" --bind 127.0.0.1 --dir "$tmp" --save "" --appendonly yes --appendfsync always \
  --daemonize no >"$tmp/redis.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do redis-cli -p "$rport" ping >/dev/null 2>&1 && break; sleep 0.1; done
/usr/bin/time -f "import big: %e s" "$board" --store "redis://127.0.0.1:$rport" --log-level warn import "$tmp/seed-big.bytes"
start_server "redis://127.0.0.1:$rport" "$tmp/redis-big.log"
run_load "redis players=big reads-only" 0 "rro"
run_load "redis players=big mixed-90/10" 10 "rmix"
run_load "redis players=big writes-only" 100 "rw" "$writes"
run_load "redis players=big writes-only connections=256" 100 "rw256" "$writes" 256
stop_server
echo "redis-benchmark (same machine, 64 clients):"
redis-benchmark -p "$rport" -c "$conns" -n 200000 -q -t zadd
redis-benchmark -p "$rport" -c "$conns" -n 100000 -q ZREVRANGE board:all 0 149 WITHSCORES
