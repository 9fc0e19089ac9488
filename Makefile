# The two entry points: `make run` opens Vorna on the local cloud, `make test` runs every test.
.PHONY: run test build bench tour deps
run:
	bash scripts/run.sh
test:
	bash scripts/test.sh
build:
	bash scripts/deps.sh && bash scripts/build.sh
bench: build
	bash scripts/bench.sh
tour:
	bash scripts/tour.sh
deps:
	bash scripts/deps.sh
