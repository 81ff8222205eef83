// The second service's coordinate converter for tests: maps-stub.js has
// already defined BMap.Convertor, so there is nothing more to load.
