#!/usr/bin/env bash
# PostgreSQL on loopback for the benchmarks' peer (never for the tests): a cluster of its own in
# DIR, on PORT, with the server's settings left at PostgreSQL's defaults.
#   bench/postgres_peer.sh start DIR [PORT]   prints the QWN_BENCH_POSTGRES line to export
#   bench/postgres_peer.sh stop DIR
# Needs Debian's postgresql package (initdb, pg_ctl); run as root, the server runs as postgres.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?a folder for the cluster}
port=${3:-55432}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/pg_ctl" ] || { echo "no PostgreSQL server installed (apt-get install postgresql)" >&2; exit 1; }
as_owner() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
case "$action" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" = 0 ] && chown postgres: "$dir"
  [ -f "$dir/PG_VERSION" ] || as_owner "$bin/initdb" -D "$dir" -A trust -U postgres >/dev/null
  as_owner "$bin/pg_ctl" -D "$dir" -l "$dir/server.log" -w \
    -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir -c max_connections=64" start >/dev/null
  echo "export QWN_BENCH_POSTGRES='host=127.0.0.1 port=$port dbname=postgres user=postgres'"
  ;;
stop)
  as_owner "$bin/pg_ctl" -D "$dir" -m fast stop >/dev/null
  ;;
*)
  echo "start or stop" >&2; exit 1
  ;;
esac
